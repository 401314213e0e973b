// What a player bumps into at parking pace stands its ground: a standing car clipped at 5 to
// 10 km/h turns a degree or two and barely slides, and a bollard stops the car dead without it
// climbing the post or sticking to it.
#include <cmath>

#include "fixture.h"
#include "platform/vehicle/vehicle_controller.h"
#include "game/play/GameManager.h"

using pf::Prefs;

namespace parked_clip {
constexpr float kDeg = 3.14159265f / 180;

float yawOf(const pf::SceneObject& o) {
  pf::Vec3 f = o.transform().forward();
  return std::atan2(f.x, f.z) / kDeg;
}
float turnBetween(float a, float b) { return std::fabs(std::fmod(b - a + 540.0f, 360.0f) - 180.0f); }

struct Drive {
  GameFixture& f;
  GameManager* gm = nullptr;
  pf::VehicleController* car = nullptr;
  bool open(int level, int vehicle) {
    Prefs::setInt("Level", level);
    Prefs::setInt("Vehicle", vehicle);
    if (!f.engine.openScene("Game Play")) return false;
    f.frames(3);
    gm = f.engine.findObjectOfType<GameManager>();
    car = gm && gm->vehicle ? gm->vehicle->get<pf::VehicleController>() : nullptr;
    return car != nullptr;
  }
  // Puts the car at `from` heading along `dir` (backwards along it when reversing), settled.
  void place(pf::Vec3 from, pf::Vec3 dir, bool reversing) {
    float heading = std::atan2(dir.x, dir.z) / kDeg + (reversing ? 180 : 0);
    car->reset({from + pf::Vec3{0, 0.6f, 0}, pf::Quat::euler(0, heading, 0)});
    f.frames(30);
    car->setGear(reversing ? pf::Gear::Reverse : pf::Gear::Forward);
  }
  // One frame with the throttle held to keep about `kmh`.
  void cruise(float kmh) {
    f.engine.input().setAxis(pf::Axis::Throttle, car->speedKmh() < kmh ? 0.6f : 0);
    f.frames(1);
  }
  pf::Vec3 at() const { return gm->vehicle->transform().position(); }
};
}  // namespace parked_clip
using namespace parked_clip;

// Our car's front corner comes up behind the standing car's rear corner, overlapping it by half a
// metre, and keeps the throttle on for half a second after the bump, as a player does who is
// slow to notice. Before the standing cars held on their brakes like parked cars, the van slid
// about 1.3 m from such a bump and the sedan about 2.3 m.
TEST_F(GameFixture, AStandingCarClippedAtParkingPaceHoldsItsGround) {
  struct Row {
    int level;
    float halfWidth, halfLength;  // the standing car's
    int vehicle;
    float ourHalfWidth, kmh, approach;  // approach: degrees in towards its side
  };
  const Row rows[] = {
      {18, 1.0f, 2.5f, 1, 0.85f, 5, 0},    // the hatch into the van
      {18, 1.0f, 2.5f, 1, 0.85f, 10, 0},
      {18, 1.0f, 2.5f, 1, 0.85f, 10, 20},
      {18, 1.0f, 2.5f, 5, 1.0f, 10, 0},    // van into van
      {38, 1.0f, 2.6f, 4, 1.0f, 10, 20},   // pickup into pickup, at an angle
      {40, 0.9f, 2.3f, 1, 0.85f, 10, 0},   // the hatch into the sedan
      {40, 0.9f, 2.3f, 5, 1.0f, 10, 0},    // the van into the sedan
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("level " + std::to_string(r.level) + ", vehicle " + std::to_string(r.vehicle) +
                 " at " + std::to_string(int(r.kmh)) + " km/h, " +
                 std::to_string(int(r.approach)) + " degrees in");
    Drive d{*this};
    ASSERT_TRUE(d.open(r.level, r.vehicle));
    std::string path = "/Levels/Level " + std::to_string(r.level) + "/Pieces/Standing Car 1/Vehicle";
    pf::SceneObject* standing = engine.find(path);
    ASSERT_TRUE(standing) << path;
    pf::Vec3 f = standing->transform().forward(), right = standing->transform().right();
    pf::Vec3 corner = standing->transform().position() - f * r.halfLength +
                      right * (r.halfWidth + r.ourHalfWidth - 0.5f);
    float a = r.approach * kDeg;
    pf::Vec3 dir = f * std::cos(a) - right * std::sin(a);
    d.place(corner - dir * 8.0f, dir, false);
    float yaw0 = yawOf(*standing);
    pf::Vec3 pos0 = standing->transform().position();
    int bumped = -1;
    for (int i = 0; i < 60 * 8 && (bumped < 0 || i - bumped < 30); ++i) {
      d.cruise(r.kmh);
      if (bumped < 0 && pf::distance(standing->transform().position(), pos0) > 0.005f) bumped = i;
    }
    ASSERT_GE(bumped, 0) << "the car never touched it";
    engine.input().setAxis(pf::Axis::Throttle, 0);
    frames(120);
    EXPECT_LT(turnBetween(yaw0, yawOf(*standing)), 3.0f);
    EXPECT_LT(pf::distance(standing->transform().position(), pos0), 0.75f);
  }
}

// Into one of the harbour pier's bollards (0.6 m square, 0.8 m tall), head on, at an angle and
// reversing: the car stops at the post, its body neither rises onto it nor tips, and it drives
// away from it again.
TEST_F(GameFixture, ABollardStopsTheCarAndLetsItBackAway) {
  struct Row {
    int vehicle;
    float halfLength, kmh, approach;
    bool reversing;
  };
  const Row rows[] = {
      {1, 1.9f, 10, 0, false}, {1, 1.9f, 20, 0, false}, {1, 1.9f, 10, 30, false},
      {1, 1.9f, 30, 40, false}, {1, 1.9f, 8, 0, true},  {1, 1.9f, 15, 20, true},
      {5, 2.5f, 10, 0, false},  {3, 2.2f, 20, 0, false},
  };
  const pf::Vec3 bollard{7.4f, 0, -4};
  for (const Row& r : rows) {
    SCOPED_TRACE("vehicle " + std::to_string(r.vehicle) + " at " + std::to_string(int(r.kmh)) +
                 " km/h, " + std::to_string(int(r.approach)) + " degrees" +
                 (r.reversing ? ", reversing" : ""));
    Drive d{*this};
    ASSERT_TRUE(d.open(26, r.vehicle));
    float a = r.approach * kDeg;
    pf::Vec3 dir{std::cos(a), 0, std::sin(a)};
    d.place(bollard - dir * (r.halfLength + 5), dir, r.reversing);
    float y0 = d.at().y, rise = 0, tilt = 0, closest = 99;
    for (int i = 0; i < 60 * 5; ++i) {
      d.cruise(r.kmh);
      pf::Vec3 p = d.at();
      rise = std::max(rise, p.y - y0);
      tilt = std::max(tilt, std::acos(std::min(1.0f, d.gm->vehicle->transform().up().y)) / kDeg);
      closest = std::min(closest, std::hypot(p.x - bollard.x, p.z - bollard.z));
    }
    EXPECT_GT(closest, std::min(r.halfLength, 1.6f)) << "the car went into the post";
    EXPECT_LT(rise, 0.15f);
    EXPECT_LT(tilt, 5.0f);
    EXPECT_LT(d.at().x, bollard.x - 0.3f) << "the car got past the post";
    EXPECT_LT(d.car->speedKmh(), 1.0f) << "still moving after five seconds against the post";
    EXPECT_TRUE(d.gm->failReason.empty()) << d.gm->failReason;
    // Away from it in the other gear.
    pf::Vec3 held = d.at();
    engine.input().setAxis(pf::Axis::Throttle, 0);
    frames(20);
    d.car->setGear(r.reversing ? pf::Gear::Forward : pf::Gear::Reverse);
    engine.input().setAxis(pf::Axis::Throttle, 1);
    frames(120);
    engine.input().setAxis(pf::Axis::Throttle, 0);
    EXPECT_GT(pf::distance(d.at(), held), 3.0f);
  }
}
