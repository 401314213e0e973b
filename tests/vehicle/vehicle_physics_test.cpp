#include "platform/vehicle/vehicle_physics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace pf;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr uint64_t kGround = 1, kCar = 100, kNose = 101, kTail = 102;
const VehicleIds kIds{kCar, kNose, kTail, 103};

// A flat test track: a 2 km ground box with its top at y = 0.
struct Track {
  PhysicsWorld world;
  Track() {
    BodyDef g;
    g.pose.position = {0, -0.5f, 0};
    g.colliders = {ColliderDef::box({1000, 0.5f, 1000})};
    g.userId = kGround;
    g.friction = 0.9f;
    world.addBody(g);
  }
  void run(float seconds) {
    for (int i = 0, n = int(seconds * 60 + 0.5f); i < n; ++i) world.step(kDt);
  }
  BodyHandle addStatic(Vec3 at, Vec3 half, uint64_t id, bool trigger) {
    BodyDef d;
    d.pose.position = at;
    d.colliders = {ColliderDef::box(half)};
    d.colliders[0].trigger = trigger;
    d.userId = id;
    return world.addBody(d);
  }
};

float yawOf(const VehiclePhysics& car) { return deltaAngle(0, car.pose().rotation.toEuler().y); }

std::string eventsWith(const std::vector<PhysicsEvent>& events, uint64_t triggerId) {
  std::string s;
  for (const auto& e : events) {
    if (e.self.userId != triggerId) continue;
    s += (s.empty() ? "" : " ") +
         std::string(e.type == PhysicsEventType::TriggerEnter ? "Enter " : "Exit ") +
         std::to_string(e.other.userId);
  }
  return s;
}

}  // namespace

// The tutorial: a sedan placed on the track settles on its wheels, then drives straight ahead.
TEST(VehiclePhysics, DrivesStraightAhead) {
  Track t;
  VehiclePhysics car(t.world, vehiclePreset(VehicleKind::Sedan), {}, kIds);
  t.run(1);  // let the springs take the weight
  EXPECT_NEAR(car.pose().position.y, 0.0f, 0.02f);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(car.wheelOnGround(i));

  car.setThrottle(1);
  t.run(3);
  Pose p = car.pose();
  EXPECT_GT(p.position.z, 10.0f);  // about 17 m in 3 s from rest
  EXPECT_LT(p.position.z, 25.0f);
  EXPECT_NEAR(p.position.x, 0.0f, 0.1f);
  EXPECT_NEAR(yawOf(car), 0.0f, 0.5f);
  EXPECT_GT(car.forwardSpeed(), 30 / 3.6f);
  EXPECT_NEAR(car.speedKmh(), car.forwardSpeed() * 3.6f, 0.5f);
}

TEST(VehiclePhysics, SteeringRightTurnsRight) {
  for (float steer : {1.0f, -1.0f}) {
    SCOPED_TRACE(steer);
    Track t;
    VehiclePhysics car(t.world, vehiclePreset(VehicleKind::Sedan), {}, kIds);
    car.setThrottle(0.4f);
    car.setSteer(steer);
    t.run(3);
    float yaw = yawOf(car) * steer;  // positive when turning the way we steered
    EXPECT_GT(yaw, 30.0f);
    EXPECT_LT(yaw, 180.0f);
    EXPECT_GT(car.pose().position.x * steer, 1.0f);
    EXPECT_NEAR(car.steerAngle(), steer * car.tuning().maxSteerAngle, 3.0f);
  }
}

TEST(VehiclePhysics, ReverseGearBacksUpAtReverseTopSpeed) {
  Track t;
  VehiclePhysics car(t.world, vehiclePreset(VehicleKind::Sedan), {}, kIds);
  car.setGear(Gear::Reverse);
  car.setThrottle(1);
  t.run(2);
  EXPECT_LT(car.pose().position.z, -2.0f);
  EXPECT_LT(car.forwardSpeed(), 0.0f);
  t.run(8);
  EXPECT_NEAR(car.speedKmh(), car.tuning().reverseTopSpeedKmh, 2.0f);
  car.toggleGear();
  EXPECT_EQ(car.gear(), Gear::Forward);
}

TEST(VehiclePhysics, BrakeAndHandbrakeStopTheCar) {
  for (bool handbrake : {false, true}) {
    SCOPED_TRACE(handbrake ? "handbrake" : "brake");
    Track t;
    VehiclePhysics car(t.world, vehiclePreset(VehicleKind::Sedan), {}, kIds);
    t.run(0.5f);
    t.world.setLinearVelocity(car.body(), {0, 0, 50 / 3.6f});
    if (handbrake)
      car.setHandbrake(true);
    else
      car.setBrake(1);
    float z0 = car.pose().position.z;
    t.run(4);
    EXPECT_LT(car.speedKmh(), 1.0f);
    float stop = car.pose().position.z - z0;
    EXPECT_GT(stop, 5.0f);   // not an instant stop
    EXPECT_LT(stop, 40.0f);  // but a firm one
    EXPECT_NEAR(yawOf(car), 0.0f, 10.0f);
  }
}

// With control off the player's inputs do nothing, and a moving vehicle rolls gently to a stop.
TEST(VehiclePhysics, ControlDisabledIgnoresInputsAndStopsGently) {
  Track t;
  VehiclePhysics car(t.world, vehiclePreset(VehicleKind::Sedan), {}, kIds);
  car.setControlEnabled(false);
  car.setThrottle(1);
  car.setSteer(1);
  t.run(2);
  EXPECT_LT(car.pose().position.length(), 0.05f);
  EXPECT_EQ(car.throttle(), 1.0f);  // kept for when control comes back

  car.setControlEnabled(true);
  t.run(2);
  EXPECT_GT(car.speedKmh(), 15.0f);
  car.setControlEnabled(false);
  float v0 = car.speedMs();
  t.run(0.5f);
  EXPECT_GT(car.speedMs(), v0 * 0.5f);  // gentle: still rolling half a second later
  t.run(6);
  EXPECT_LT(car.speedKmh(), 0.5f);
}

// Every kind reaches its top speed on the flat, holds it, and stays on its wheels; then turns at
// speed without rolling over.
TEST(VehiclePhysics, PresetsReachTopSpeedAndStayUpright) {
  const VehicleKind kinds[] = {VehicleKind::SmallCar, VehicleKind::Sedan, VehicleKind::SportsCar,
                               VehicleKind::Pickup,   VehicleKind::Van,   VehicleKind::Bus,
                               VehicleKind::Forklift};
  for (VehicleKind kind : kinds) {
    VehicleTuning tuning = vehiclePreset(kind);
    SCOPED_TRACE(tuning.name);
    Track t;
    VehiclePhysics car(t.world, tuning, {{0, 0, -950}, {}}, kIds);
    car.setThrottle(1);
    for (int i = 0; i < 60 * 60 && car.speedKmh() < tuning.topSpeedKmh - 1; ++i) t.run(kDt);
    t.run(2);
    EXPECT_NEAR(car.speedKmh(), tuning.topSpeedKmh, 3.0f);
    car.setSteer(0.5f);
    t.run(3);
    Vec3 up = car.pose().rotation.up();
    EXPECT_GT(up.y, 0.95f);
    int onGround = 0;
    for (int i = 0; i < 4; ++i) onGround += car.wheelOnGround(i);
    EXPECT_GE(onGround, 3);
  }
}

TEST(VehiclePhysics, ResetPutsTheVehicleAtRest) {
  Track t;
  VehiclePhysics car(t.world, vehiclePreset(VehicleKind::Pickup), {}, kIds);
  car.setThrottle(1);
  car.setSteer(0.3f);
  t.run(3);
  Pose spawn{{5, 0, -20}, Quat::euler(0, 90, 0)};
  car.reset(spawn);
  EXPECT_EQ(car.speedMs(), 0.0f);
  EXPECT_NEAR(distance(car.pose().position, spawn.position), 0.0f, 1e-4f);
  car.setThrottle(0);
  car.setSteer(0);
  t.run(1);
  EXPECT_LT(distance(car.pose().position, spawn.position), 0.05f);
  EXPECT_NEAR(yawOf(car), 90.0f, 0.5f);
}

// Driving through a gate: the gate hears the nose, the body and the tail come and go, once each,
// in the order they pass.
TEST(VehiclePhysics, GateSeesNoseBodyAndTailOnce) {
  Track t;
  t.addStatic({0, 1, 15}, {3, 1, 0.25f}, 50, true);
  VehiclePhysics car(t.world, vehiclePreset(VehicleKind::Sedan), {}, kIds);
  car.setThrottle(0.6f);
  std::string log;
  for (int i = 0; i < 360; ++i) {
    t.world.step(kDt);
    std::string s = eventsWith(t.world.events(), 50);
    if (!s.empty()) log += (log.empty() ? "" : " ") + s;
  }
  // The nose sits inside the body's box, so both arrive in the same step (body first: lower index).
  EXPECT_EQ(log, "Enter 100 Enter 101 Exit 101 Enter 102 Exit 100 Exit 102");
}

// At each kind's top speed nothing is skipped: a 0.5 m deep trigger sees the nose marker come and
// go, and a 0.2 m wall stops the vehicle.
TEST(VehiclePhysics, NoTunnellingAtTopSpeed) {
  const VehicleKind kinds[] = {VehicleKind::SportsCar, VehicleKind::SmallCar, VehicleKind::Bus};
  for (VehicleKind kind : kinds) {
    VehicleTuning tuning = vehiclePreset(kind);
    SCOPED_TRACE(tuning.name);
    Track t;
    t.addStatic({0, 1, 40}, {3, 1, 0.25f}, 50, true);
    BodyHandle wall = t.addStatic({0, 1.5f, 80}, {4, 1.5f, 0.1f}, 60, false);
    VehiclePhysics car(t.world, tuning, {}, kIds);
    t.run(0.5f);
    t.world.setLinearVelocity(car.body(), {0, 0, tuning.topSpeedKmh / 3.6f});
    car.setThrottle(1);
    std::string log;
    bool hitWall = false;
    for (int i = 0; i < 240; ++i) {
      t.world.step(kDt);
      std::string s = eventsWith(t.world.events(), 50);
      if (!s.empty()) log += (log.empty() ? "" : " ") + s;
      for (const auto& e : t.world.events())
        hitWall |= e.type == PhysicsEventType::ContactBegin && e.other.body == wall;
    }
    EXPECT_NE(log.find("Enter 101"), std::string::npos) << log;
    EXPECT_NE(log.find("Exit 101"), std::string::npos) << log;
    EXPECT_TRUE(hitWall);
    float front = car.pose().position.z + tuning.bodyCenter.z + tuning.bodyHalfExtents.z;
    EXPECT_LT(front, 80.0f);
  }
}

TEST(VehiclePhysics, SameInputsGiveBitIdenticalRuns) {
  auto drive = [](std::vector<float>& out) {
    Track t;
    t.addStatic({3, 1, 20}, {1, 1, 1}, 60, false);  // something to bump into
    VehiclePhysics car(t.world, vehiclePreset(VehicleKind::Van), {}, kIds);
    for (int i = 0; i < 600; ++i) {
      car.setThrottle(i < 300 ? 1.0f : 0.2f);
      car.setSteer(i % 200 < 100 ? 0.3f : -0.5f);
      car.setBrake(i > 500 ? 0.5f : 0.0f);
      t.world.step(kDt);
      Pose p = car.pose();
      out.insert(out.end(), {p.position.x, p.position.y, p.position.z, p.rotation.y, p.rotation.w});
    }
  };
  std::vector<float> a, b;
  drive(a);
  drive(b);
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

// An inactive vehicle is out of the simulation: rays pass through it and triggers ignore it.
TEST(VehiclePhysics, InactiveVehicleLeavesTheWorld) {
  Track t;
  t.addStatic({0, 1, 0}, {4, 2, 4}, 50, true);
  VehiclePhysics car(t.world, vehiclePreset(VehicleKind::Sedan), {}, kIds);
  t.world.step(kDt);
  EXPECT_EQ(eventsWith(t.world.events(), 50), "Enter 100 Enter 101 Enter 102");
  car.setActive(false);
  t.run(1);
  EXPECT_FALSE(car.active());
  auto hit = t.world.raycast({0, 5, 0}, {0, -5, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider.userId, kGround);
  car.setActive(true);
  t.world.step(kDt);
  EXPECT_EQ(eventsWith(t.world.events(), 50), "Enter 100 Enter 101 Enter 102");
}

// The forklift's forks rise and fall within their range and carry a crate both up and along.
TEST(VehiclePhysics, ForkliftForksLiftAndCarryACrate) {
  Track t;
  VehicleTuning tuning = vehiclePreset(VehicleKind::Forklift);
  VehiclePhysics lift(t.world, tuning, {}, kIds);
  ASSERT_TRUE(lift.hasForks());
  t.run(0.5f);
  Pose forks = t.world.pose(lift.forksBody());
  BodyDef crate;
  crate.kind = BodyKind::Dynamic;
  crate.mass = 50;
  crate.friction = 0.9f;
  crate.pose.position = forks.position + Vec3{0, tuning.forks.halfExtents.y + 0.3f, 0};
  crate.colliders = {ColliderDef::box({0.3f, 0.3f, 0.3f})};
  BodyHandle box = t.world.addBody(crate);
  t.run(1);
  float y0 = t.world.pose(box).position.y;

  lift.setForkLift(1);
  t.run(2);  // 0.5 m/s for 2 s
  EXPECT_NEAR(lift.forkHeight(), 1.0f, 0.02f);
  EXPECT_NEAR(t.world.pose(box).position.y - y0, 1.0f, 0.05f);

  lift.setForkLift(0);
  lift.setThrottle(0.5f);
  t.run(3);
  Vec3 rel = t.world.pose(box).position - t.world.pose(lift.forksBody()).position;
  EXPECT_GT(lift.pose().position.z, 3.0f);
  EXPECT_LT(std::fabs(rel.z), 0.3f);  // still on the forks
  EXPECT_GT(rel.y, 0.0f);

  lift.setForkHeight(99);
  EXPECT_EQ(lift.forkHeight(), tuning.forks.maxHeight);
  lift.setForkHeight(-1);
  EXPECT_EQ(lift.forkHeight(), tuning.forks.minHeight);
}

// A vehicle standing on a moving floor (an elevator going up, a lift deck sliding sideways, each
// speeding up gently over a second, then steady): the wheels measure their springs and grip against
// the floor, so the vehicle rides along, level and still relative to the floor, whether it is
// braking gently by itself or held by the player's brake.
TEST(VehiclePhysics, RidesAMovingFloorWithoutSinkingOrSliding) {
  struct Case {
    const char* name;
    Vec3 velocity;    // of the floor, metres per second
    bool controlled;  // player's brake held; otherwise the gentle stop of a vehicle not in use
  };
  const Case cases[] = {
      {"rising", {0, 1.0f, 0}, true},
      {"rising, not in use", {0, 1.0f, 0}, false},
      {"sliding sideways", {1.5f, 0, 0}, true},
      {"sliding forwards, not in use", {0, 0, 1.5f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsWorld world;
    BodyDef d;
    d.kind = BodyKind::Kinematic;
    d.pose.position = {0, -0.1f, 0};
    d.colliders = {ColliderDef::box({3, 0.1f, 4})};
    d.friction = 0.9f;
    BodyHandle floor = world.addBody(d);
    VehiclePhysics car(world, vehiclePreset(VehicleKind::Sedan), {}, kIds);
    car.setControlEnabled(c.controlled);
    car.setBrake(c.controlled ? 1.0f : 0.0f);
    for (int i = 0; i < 60; ++i) world.step(kDt);  // settle on the springs
    Vec3 start = car.pose().position;
    Pose at = world.pose(floor);
    float lowest = 1e9f, highest = -1e9f;
    for (int i = 1; i <= 240; ++i) {
      at.position = at.position + c.velocity * (kDt * std::min(1.0f, i / 60.0f));
      world.setKinematicTarget(floor, at);
      world.step(kDt);
      Vec3 rel = car.pose().position - (at.position + Vec3{0, 0.1f, 0});
      if (i > 30) {  // once the floor's start has been taken up
        lowest = std::min(lowest, rel.y);
        highest = std::max(highest, rel.y);
      }
    }
    Vec3 rel = car.pose().position - (at.position + Vec3{0, 0.1f, 0});
    EXPECT_NEAR(rel.y, start.y, 0.03f);
    EXPECT_LT(highest - lowest, 0.03f) << "bobbing on the floor";
    EXPECT_LT(std::hypot(rel.x - start.x, rel.z - start.z), 0.1f) << "slid on the floor";
    EXPECT_NEAR(deltaAngle(0, car.pose().rotation.toEuler().y), 0.0f, 1.0f);
  }
}
