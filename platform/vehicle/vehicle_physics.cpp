// Sections: presets; wheel raycaster and the per-sub-step drive; controller.
#include "platform/vehicle/vehicle_physics.h"

#include <btBulletDynamicsCommon.h>

#include "platform/physics/bullet_ray.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace pf {

namespace {

constexpr float kGravity = 9.81f;
// A vehicle nobody drives stands like a parked car, in gear with the handbrake on: its wheels hold
// up to about this share of its weight before they slide (so a heavier one is harder to shove).
// One left while it was moving rolls to a stop on its gentler idle brake; the hold takes over
// as it slows between these speeds (m/s).
constexpr float kParkedHold = 0.8f;
constexpr float kHoldBelow = 2.0f, kIdleAbove = 4.0f;

btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

}  // namespace

// ---- Presets
// --------------------------------------------------------------------------------------

// Each kind is built from figures of its class: mass, wheelbase, track, the turning circle kerb to
// kerb, and its road test (0-50 km/h, top speed, stopping distance from 50 km/h). The forces are
// worked out from those, never set by hand.
VehicleTuning vehiclePreset(VehicleKind kind) {
  VehicleTuning t;  // the defaults are a sedan
  float circle = 11.0f;
  DriveFigures road;  // a family sedan's
  switch (kind) {
    case VehicleKind::Sedan:
      t.mass = 1450;
      t.wheelbase = 2.75f;
      road = {4.1f, 152, 13.0f};
      break;
    case VehicleKind::SmallCar:
      t.name = "Small Car";
      t.mass = 1050;
      t.bodyHalfExtents = {0.85f, 0.45f, 1.9f};
      t.bodyCenter = {0, 0.75f, 0};
      t.centerOfMass = {0, 0.45f, 0};
      t.handbrakeForce = 6000;
      t.idleBrakeForce = 1800;
      t.wheelRadius = 0.3f;
      t.wheelbase = 2.45f;
      t.track = 1.45f;
      t.reverseTopSpeedKmh = 25;
      t.markerHeight = 0.55f;
      circle = 10.0f;
      road = {4.7f, 130, 13.0f};
      break;
    case VehicleKind::SportsCar:
      t.name = "Sports Car";
      t.mass = 1400;
      t.bodyHalfExtents = {0.95f, 0.4f, 2.2f};
      t.bodyCenter = {0, 0.65f, 0};
      t.centerOfMass = {0, 0.4f, 0};
      t.handbrakeForce = 9000;
      t.wheelRadius = 0.34f;
      t.wheelbase = 2.6f;
      t.track = 1.6f;
      t.suspensionStiffness = 45;
      t.suspensionRestLength = 0.2f;
      t.tireGrip = 1.9f;
      t.markerHeight = 0.5f;
      road = {2.3f, 218, 9.9f};
      break;
    case VehicleKind::Pickup:
      t.name = "Pickup";
      t.mass = 2100;
      t.bodyHalfExtents = {1.0f, 0.6f, 2.6f};
      t.bodyCenter = {0, 0.95f, 0};
      t.centerOfMass = {0, 0.65f, 0};
      t.handbrakeForce = 10000;
      t.idleBrakeForce = 3500;
      t.wheelRadius = 0.4f;
      t.wheelbase = 3.2f;
      t.track = 1.7f;
      t.suspensionRestLength = 0.3f;
      t.markerHeight = 0.7f;
      circle = 12.5f;
      road = {5.5f, 141, 14.4f};
      break;
    case VehicleKind::Van:
      t.name = "Van";
      t.mass = 2300;
      t.bodyHalfExtents = {1.0f, 0.9f, 2.5f};
      t.bodyCenter = {0, 1.2f, 0};
      t.centerOfMass = {0, 0.75f, 0};
      t.handbrakeForce = 11000;
      t.idleBrakeForce = 4000;
      t.wheelRadius = 0.36f;
      t.wheelbase = 3.1f;
      t.track = 1.7f;
      t.markerHeight = 0.7f;
      circle = 12.0f;
      road = {6.6f, 130, 16.1f};
      break;
    case VehicleKind::Bus:
      t.name = "Bus";
      t.mass = 12000;
      t.bodyHalfExtents = {1.25f, 1.4f, 5.25f};  // a 10.5 m city bus
      t.bodyCenter = {0, 1.75f, 0};
      t.centerOfMass = {0, 1.0f, 0};
      t.handbrakeForce = 60000;
      t.idleBrakeForce = 20000;
      t.highSpeedSteerScale = 0.5f;
      t.steerSpeed = 90;
      t.wheelRadius = 0.5f;
      t.wheelWidth = 0.3f;
      t.wheelbase = 5.4f;
      t.track = 2.1f;
      t.suspensionStiffness = 25;
      t.suspensionRestLength = 0.3f;
      t.reverseTopSpeedKmh = 15;
      t.markerHalfExtents = {0.6f, 0.2f, 0.1f};
      t.markerHeight = 0.8f;
      circle = 21.0f;
      road = {10.2f, 119, 18.5f};
      break;
    case VehicleKind::Forklift:
      t.name = "Forklift";
      t.mass = 3500;
      t.bodyHalfExtents = {0.6f, 0.7f, 1.2f};
      t.bodyCenter = {0, 1.0f, 0};
      t.centerOfMass = {0, 0.45f, -0.2f};
      t.handbrakeForce = 12000;
      t.idleBrakeForce = 6000;
      t.highSpeedSteerScale = 1.0f;  // full lock at its every speed
      t.steerSpeed = 180;
      t.wheelRadius = 0.3f;
      t.wheelbase = 1.2f;
      t.track = 0.95f;
      t.suspensionStiffness = 50;
      t.suspensionRestLength = 0.15f;
      t.suspensionTravel = 0.1f;
      t.reverseTopSpeedKmh = 12;
      t.drive = DriveWheels::All;  // driven rear wheels keep the tight circle from scrubbing wide
      t.rearSteer = true;
      t.markerHalfExtents = {0.3f, 0.15f, 0.1f};
      t.markerHeight = 0.5f;
      t.forks.present = true;
      t.forks.halfExtents = {0.45f, 0.03f, 0.55f};
      t.forks.base = {0, 0.08f, 1.2f + 0.1f + 0.55f};
      t.forks.maxHeight = 2.0f;
      t.forks.liftSpeed = 0.5f;
      circle = 3.5f;  // the lock near 65 degrees scrubs: aimed half a metre inside 4 m
      road = {7.0f, 18, 8.0f};  // 0-50 stands for its pull: about 2 m/s^2 off the mark
      break;
  }
  t.maxSteerAngle = steerForCircle(t, circle);
  applyFigures(t, road);
  return t;
}

// The drive loses a little to the tyres' slip and the body's damping on the way to 50 km/h, and
// the brakes a little to the wheels' rolling: measured on the flat (vehicle figures test).
constexpr float kEngineLoss = 1.0f, kBrakeLoss = 1.0f;
// The engine pulls its full force up to this fraction of 50 km/h, then at constant power, as a
// geared engine does: a heavy, slow vehicle still has the pull to climb a ramp from walking pace.
constexpr float kFullPull = 0.4f;

void applyFigures(VehicleTuning& t, const DriveFigures& f) {
  const float v50 = 50 / 3.6f, vc = kFullPull * v50;
  // Time to 50 with full force to vc, then constant power P: m (v50^2 + vc^2) / (2 P).
  float t50 = std::max(0.5f, f.zeroTo50s);
  t.enginePower = t.mass * (v50 * v50 + vc * vc) / (2 * t50) * kEngineLoss;
  t.engineForce = t.enginePower / vc;
  t.brakeForce = t.mass * v50 * v50 / (2 * std::max(1.0f, f.stopFrom50m)) * kBrakeLoss;
  t.topSpeedKmh = std::max(5.0f, f.topSpeedKmh);
  t.road = f;
}

float steerForCircle(const VehicleTuning& t, float kerbToKerbM) {
  // The outer steered wheel's edge runs on the circle; the axle that does not steer points at its
  // centre. Ackermann-free, both steered wheels take the same angle.
  // The tyres' slip widens the circle a little at walking pace; aim that much inside it.
  float r = kerbToKerbM * 0.5f * 0.94f;
  float wb = t.wheelbase;
  float reach = std::sqrt(std::max(0.01f, r * r - wb * wb)) - (t.track + t.wheelWidth) * 0.5f;
  return std::atan2(wb, std::max(0.05f, reach)) * kRad2Deg;
}

// ---- Wheel raycaster and drive ------------------------------------------------------------------

namespace {

// Wheels stand on solid things only: they look through triggers, the vehicle itself and its forks.
// It also remembers what each wheel stands on, in the order the wheels are cast, so the wheel model
// can take a moving floor's velocity into account.
class WheelRaycaster : public btVehicleRaycaster {
 public:
  WheelRaycaster(btDynamicsWorld* world, const btCollisionObject* chassis)
      : world_(world), chassis_(chassis) {}
  void setForks(const btCollisionObject* forks) { forks_ = forks; }

  void beginWheels() { cast_ = 0; }
  // What wheel i was last found on (null in the air).
  const btRigidBody* ground(int i) const { return i < 4 ? ground_[i] : nullptr; }

  void* castRay(const btVector3& from, const btVector3& to,
                btVehicleRaycasterResult& result) override {
    struct Callback : ExactRayCallback {
      const btCollisionObject* skip0;
      const btCollisionObject* skip1;
      Callback(const btVector3& a, const btVector3& b, const btCollisionObject* s0,
               const btCollisionObject* s1)
          : ExactRayCallback(a, b), skip0(s0), skip1(s1) {}
      bool accept(const btCollisionObject* co) const override {
        if (co == skip0 || co == skip1 || !co->hasContactResponse()) return false;
        // The chassis' own trigger markers share its user pointer.
        return co->getUserPointer() != skip0->getUserPointer();
      }
    };
    int wheel = cast_++;
    if (wheel < 4) ground_[wheel] = nullptr;
    Callback cb(from, to, chassis_, forks_ ? forks_ : chassis_);
    world_->rayTest(from, to, cb);
    if (!cb.hasHit()) return nullptr;
    const btRigidBody* body = btRigidBody::upcast(cb.m_collisionObject);
    if (!body) return nullptr;
    if (wheel < 4) ground_[wheel] = body;
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
    result.m_distFraction = cb.m_closestHitFraction;
    return (void*)body;
  }

 private:
  btDynamicsWorld* world_;
  const btCollisionObject* chassis_;
  const btCollisionObject* forks_ = nullptr;
  int cast_ = 0;
  const btRigidBody* ground_[4] = {};
};

// The stock wheel model treats whatever a wheel stands on as the still world: on a rising elevator
// the dampers fight the climb (the car sinks and bobs), and on a floor that slides or turns the
// tyres grip the world instead of the floor, so the car slips off. Here the wheels of a vehicle on
// a moving (kinematic) floor measure their springs and grip against that floor: the suspension is
// re-evaluated with the floor's velocity before friction runs, and friction is resolved against
// the floor's body, whose point velocity Bullet then uses. Dynamic floors (a pallet) stay "world":
// the wheel model would push them with the full chassis impulse.
class FloorAwareVehicle : public btRaycastVehicle {
 public:
  FloorAwareVehicle(btRigidBody* chassis, WheelRaycaster* raycaster)
      : btRaycastVehicle(btVehicleTuning{}, chassis, raycaster), raycaster_(raycaster) {}

  void updateVehicle(btScalar step) override {
    raycaster_->beginWheels();
    btRaycastVehicle::updateVehicle(step);
  }

  void updateFriction(btScalar step) override {
    btRigidBody* chassis = getRigidBody();
    btScalar mass = chassis->getInvMass() > 0 ? 1 / chassis->getInvMass() : 0;
    for (int i = 0; i < getNumWheels(); ++i) {
      btWheelInfo& w = getWheelInfo(i);
      const btRigidBody* floor = raycaster_->ground(i);
      if (!w.m_raycastInfo.m_isInContact || !floor || !floor->isKinematicObject()) continue;
      w.m_raycastInfo.m_groundObject = const_cast<btRigidBody*>(floor);
      const btVector3& n = w.m_raycastInfo.m_contactNormalWS;
      btScalar along = n.dot(w.m_raycastInfo.m_wheelDirectionWS);
      if (along >= btScalar(-0.1)) continue;  // the stock model ignores the dampers there too
      btVector3 at = w.m_raycastInfo.m_contactPointWS;
      btScalar floorSpeed =
          n.dot(floor->getVelocityInLocalPoint(at - floor->getCenterOfMassPosition()));
      if (floorSpeed == 0) continue;
      // Same spring and damper law as the stock model, with the relative velocity.
      auto force = [&](btScalar rel) {
        btScalar f = w.m_suspensionStiffness *
                     (w.getSuspensionRestLength() - w.m_raycastInfo.m_suspensionLength) *
                     w.m_clippedInvContactDotSuspension;
        f -= (rel < 0 ? w.m_wheelsDampingCompression : w.m_wheelsDampingRelaxation) * rel;
        return std::max<btScalar>(0, f * mass);
      };
      btScalar relNow = w.m_suspensionRelativeVelocity;
      btScalar relFloor = relNow - floorSpeed * w.m_clippedInvContactDotSuspension;
      btScalar applied = std::min(force(relNow), w.m_maxSuspensionForce);
      btScalar wanted = force(relFloor);
      w.m_suspensionRelativeVelocity = relFloor;
      w.m_wheelsSuspensionForce = wanted;
      btScalar delta = std::min(wanted, w.m_maxSuspensionForce) - applied;
      if (delta != 0)
        chassis->applyImpulse(n * delta * step, at - chassis->getCenterOfMassPosition());
    }
    btRaycastVehicle::updateFriction(step);
  }

 private:
  WheelRaycaster* raycaster_;
};

}  // namespace

// Runs inside every physics sub-step: turns the inputs into wheel forces, then steps the wheels.
class VehiclePhysics::Drive : public btActionInterface {
 public:
  Drive(VehiclePhysics& owner, btRigidBody* chassis, btDynamicsWorld* world)
      : owner_(owner), raycaster_(world, chassis), vehicle_(chassis, &raycaster_) {
    vehicle_.setCoordinateSystem(0, 1, 2);
  }
  void updateAction(btCollisionWorld* world, btScalar h) override {
    // A chassis held on its transform (the controller switched off) is not driven at all.
    if (vehicle_.getRigidBody()->isStaticOrKinematicObject()) return;
    owner_.applyControls(h);
    vehicle_.updateAction(world, h);
  }
  void debugDraw(btIDebugDraw*) override {}

  VehiclePhysics& owner_;
  WheelRaycaster raycaster_;
  FloorAwareVehicle vehicle_;
};

// ---- Controller ---------------------------------------------------------------------------------

VehiclePhysics::VehiclePhysics(PhysicsWorld& world, const VehicleTuning& tuning, const Pose& pose,
                               const VehicleIds& ids)
    : world_(world), tuning_(tuning) {
  const VehicleTuning& t = tuning_;
  BodyDef def;
  def.kind = BodyKind::Dynamic;
  def.pose = pose;
  def.userId = ids.body;
  def.mass = t.mass;
  def.centerOfMass = t.centerOfMass;
  def.friction = 0.6f;
  def.linearDamping = kBodyDamping;
  def.angularDamping = 0.3f;
  def.keepAwake = true;  // the wheels need every step
  def.colliders.push_back(ColliderDef::box(t.bodyHalfExtents, {t.bodyCenter, {}}));
  float front = t.bodyCenter.z + t.bodyHalfExtents.z - t.markerHalfExtents.z;
  float rear = t.bodyCenter.z - t.bodyHalfExtents.z + t.markerHalfExtents.z;
  ColliderDef nose = ColliderDef::box(t.markerHalfExtents, {{0, t.markerHeight, front}, {}});
  nose.trigger = true;
  nose.userId = ids.nose;
  ColliderDef tail = ColliderDef::box(t.markerHalfExtents, {{0, t.markerHeight, rear}, {}});
  tail.trigger = true;
  tail.userId = ids.tail;
  def.colliders.push_back(nose);
  def.colliders.push_back(tail);
  body_ = world_.addBody(def);
  ownsBody_ = true;
  attachWheels(pose, ids.forks);
}

VehiclePhysics::VehiclePhysics(PhysicsWorld& world, BodyHandle chassis, const VehicleTuning& tuning)
    : world_(world), tuning_(tuning), body_(chassis) {
  assert(world_.kind(chassis) == BodyKind::Dynamic && "a vehicle drives a dynamic body");
  attachWheels(world_.pose(chassis), 0);
}

void VehiclePhysics::attachWheels(const Pose& pose, uint64_t forksId) {
  const VehicleTuning& t = tuning_;
  btRigidBody* chassis = world_.bulletBody(body_);
  drive_ = std::make_unique<Drive>(*this, chassis, world_.bulletWorld());
  btRaycastVehicle& v = drive_->vehicle_;

  btRaycastVehicle::btVehicleTuning wt;
  wt.m_suspensionStiffness = t.suspensionStiffness;
  wt.m_suspensionCompression = t.suspensionCompression;
  wt.m_suspensionDamping = t.suspensionRelaxation;
  wt.m_maxSuspensionTravelCm = t.suspensionTravel * 100;
  wt.m_frictionSlip = t.tireGrip;
  wt.m_maxSuspensionForce = t.mass * kGravity * 3;
  // Mount the wheels so that, once the springs carry the weight, the origin sits on the ground.
  float sag = kGravity / (4 * t.suspensionStiffness);
  float mountY = t.wheelRadius + t.suspensionRestLength - sag;
  const float x = t.track * 0.5f, z = t.wheelbase * 0.5f;
  const Vec3 mounts[4] = {{-x, mountY, z}, {x, mountY, z}, {-x, mountY, -z}, {x, mountY, -z}};
  for (int i = 0; i < 4; ++i) {
    bool front = i < 2;
    // With the axle along -X, positive engine force drives along +Z.
    btWheelInfo& w = v.addWheel(toBt(mounts[i] - t.centerOfMass), {0, -1, 0}, {-1, 0, 0},
                                t.suspensionRestLength, t.wheelRadius, wt, front);
    w.m_rollInfluence = t.rollInfluence;
  }
  v.resetSuspension();
  world_.attachAction(body_, drive_.get());

  if (t.forks.present) {
    BodyDef f;
    f.kind = BodyKind::Kinematic;
    f.userId = forksId;
    f.friction = 0.9f;
    f.colliders = {ColliderDef::box(t.forks.halfExtents)};
    f.pose = pose * forkLocal();
    forks_ = world_.addBody(f);
    world_.setFollow(forks_, body_, forkLocal());
    drive_->raycaster_.setForks(world_.bulletBody(forks_));
  }
}

VehiclePhysics::~VehiclePhysics() {
  world_.attachAction(body_, nullptr);
  world_.removeBody(forks_);
  if (ownsBody_) world_.removeBody(body_);
}

void VehiclePhysics::setThrottle(float v) { throttle_ = clamp01(v); }
void VehiclePhysics::setBrake(float v) { brake_ = clamp01(v); }
void VehiclePhysics::setSteer(float v) { steer_ = std::clamp(v, -1.0f, 1.0f); }
void VehiclePhysics::setHandbrake(bool on) { handbrake_ = on; }

void VehiclePhysics::applyControls(float h) {
  const VehicleTuning& t = tuning_;
  btRaycastVehicle& v = drive_->vehicle_;
  // Read straight off the chassis: this runs for every vehicle in every sub-step.
  const btRigidBody& chassis = *v.getRigidBody();
  float speed =
      chassis.getLinearVelocity().dot(chassis.getWorldTransform().getBasis().getColumn(2));
  float throttle = controlEnabled_ ? throttle_ : 0;
  float brake = controlEnabled_ ? brake_ : 0;
  float steer = controlEnabled_ ? steer_ : 0;
  bool handbrake = controlEnabled_ && handbrake_;

  // Steering eases towards the input; less lock is available as speed rises.
  float speedFrac = std::min(1.0f, std::fabs(speed) * 3.6f / std::max(1.0f, t.topSpeedKmh));
  float lock = t.maxSteerAngle * (1 - (1 - t.highSpeedSteerScale) * speedFrac);
  steerAngle_ = moveTowards(steerAngle_, steer * lock, t.steerSpeed * h);

  // Engine: cut at the gear's top speed.
  float dir = gear_ == Gear::Forward ? 1.0f : -1.0f;
  float top = (gear_ == Gear::Forward ? t.topSpeedKmh : t.reverseTopSpeedKmh) / 3.6f;
  // The body's damping (kBodyDamping) stands for the air; the pedal held flat outpulls it, so each
  // vehicle reaches its stated top speed, where the engine is cut.
  float pull = std::min(t.engineForce, t.enginePower / std::max(0.1f, std::fabs(speed))) +
               t.mass * kBodyDamping * std::fabs(speed);
  float engine = (brake > 0 || speed * dir >= top) ? 0 : throttle * pull * dir;

  // Brakes are impulses per sub-step in the wheel model, so forces are scaled by its length.
  float wheelBrake = brake * t.brakeForce / 4;
  if (!controlEnabled_) {
    float hold = std::max(t.idleBrakeForce, t.mass * kGravity * kParkedHold);
    float rolling = std::clamp((std::fabs(speed) - kHoldBelow) / (kIdleAbove - kHoldBelow), 0.0f, 1.0f);
    wheelBrake = (hold + (t.idleBrakeForce - hold) * rolling) / 4;
  }
  // Off the pedal the engine holds the car back as well; held flat at the top speed it does not.
  if (engine == 0 && wheelBrake == 0)
    wheelBrake = (t.rollingResistance + (throttle > 0 ? 0 : t.engineBraking)) * t.mass * kGravity / 4;
  int driven = t.drive == DriveWheels::All ? 4 : 2;
  for (int i = 0; i < 4; ++i) {
    bool front = i < 2;
    bool isDriven = t.drive == DriveWheels::All || (front == (t.drive == DriveWheels::Front));
    bool steered = front != t.rearSteer;
    float b = wheelBrake;
    if (handbrake && !front) b = std::max(b, t.handbrakeForce / 2);
    float e = isDriven ? engine / driven : 0;
    if (handbrake && !front) e = 0;
    v.applyEngineForce(e, i);
    v.setBrake(e != 0 ? 0 : b * h, i);
    // A rear-steered vehicle turns its rear wheels the other way to turn the same way.
    v.setSteeringValue(steered ? (t.rearSteer ? -steerAngle_ : steerAngle_) * kDeg2Rad : 0, i);
  }

  if (!forks_.isNull() && forkLift_ != 0) {
    setForkHeight(forkHeight_ + forkLift_ * t.forks.liftSpeed * h);
  }
}

float VehiclePhysics::forwardSpeed() const {
  Pose p = world_.pose(body_);
  return dot(world_.linearVelocity(body_), p.rotation.forward());
}

// Between steps the chassis carries the springs' last push, which the next step's gravity cancels:
// at rest that reads as g * h upwards. Speed is measured in the vehicle's ground plane instead.
float VehiclePhysics::speedMs() const {
  Pose p = world_.pose(body_);
  Vec3 v = world_.linearVelocity(body_);
  Vec3 up = p.rotation.up();
  return (v - up * dot(v, up)).length();
}

Pose VehiclePhysics::pose() const { return world_.pose(body_); }

void VehiclePhysics::reset(const Pose& p) {
  world_.teleport(body_, p);
  world_.setLinearVelocity(body_, {});
  world_.setAngularVelocity(body_, {});
  btRaycastVehicle& v = drive_->vehicle_;
  for (int i = 0; i < v.getNumWheels(); ++i) {
    btWheelInfo& w = v.getWheelInfo(i);
    w.m_steering = 0;
    w.m_rotation = 0;
    w.m_deltaRotation = 0;
  }
  v.resetSuspension();
  steerAngle_ = 0;
  if (!forks_.isNull()) world_.teleport(forks_, p * forkLocal());
}

void VehiclePhysics::setActive(bool on) {
  world_.setEnabled(body_, on);
  if (!forks_.isNull()) world_.setEnabled(forks_, on);
}

bool VehiclePhysics::active() const { return world_.enabled(body_); }

Pose VehiclePhysics::wheelPose(int i) const {
  btRaycastVehicle& v = const_cast<Drive&>(*drive_).vehicle_;
  btWheelInfo& w = v.getWheelInfo(i);
  // Refreshing the drawing transform also clears the contact flag; the wheel model's state stays.
  btWheelInfo::RaycastInfo keep = w.m_raycastInfo;
  v.updateWheelTransform(i, false);
  w.m_raycastInfo = keep;
  Quat body = world_.pose(body_).rotation;
  Quat steerSpin = Quat::euler(0, w.m_steering * kRad2Deg, 0) *
                   Quat::axisAngle({1, 0, 0}, w.m_rotation * kRad2Deg);
  return {fromBt(w.m_worldTransform.getOrigin()), (body * steerSpin).normalized()};
}

bool VehiclePhysics::wheelOnGround(int i) const {
  return drive_->vehicle_.getWheelInfo(i).m_raycastInfo.m_isInContact;
}

Pose VehiclePhysics::forkLocal() const {
  Pose p{tuning_.forks.base, {}};
  p.position.y += forkHeight_;
  return p;
}

void VehiclePhysics::setForkLift(float input) { forkLift_ = std::clamp(input, -1.0f, 1.0f); }

void VehiclePhysics::setForkHeight(float h) {
  if (forks_.isNull()) return;
  forkHeight_ = std::clamp(h, tuning_.forks.minHeight, tuning_.forks.maxHeight);
  world_.setFollow(forks_, body_, forkLocal());
}

}  // namespace pf
