/*
 * Ties a vehicle's scene object to the VehiclePhysics that simulates it. Creation turns the
 * authored kind and figures into a tuning, a rigid body and a chassis collider. The physics is
 * built on top of that body later, by whichever of enabling, a frame or a reset first finds the
 * body ready. Each frame then carries input one way, from the hub through the gear keys to the
 * pedals, and wheel poses the other way, onto the drawn wheels.
 */
#include "platform/vehicle/vehicle_controller.h"

#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"
#include "platform/physics/physics_components.h"

namespace pf {

// Matches the exact, case-sensitive name. On no match out is left untouched, which is how onCreate
// keeps its sedan default.
bool vehicleKindFromName(std::string_view name, VehicleKind& out) {
  static const std::pair<std::string_view, VehicleKind> names[] = {
      {"smallCar", VehicleKind::SmallCar},
      {"sedan", VehicleKind::Sedan},
      {"sportsCar", VehicleKind::SportsCar},
      {"pickup", VehicleKind::Pickup},
      {"van", VehicleKind::Van},
      {"bus", VehicleKind::Bus},
      {"forklift", VehicleKind::Forklift}};
  for (auto& [n, k] : names)
    if (n == name) {
      out = k;
      return true;
    }
  return false;
}

void VehicleController::onCreate() {
  VehicleKind k = VehicleKind::Sedan;
  if (!vehicleKindFromName(kind, k))
    Log::warning("VehicleController on " + object().path() + ": unknown kind '" + kind +
                 "', using sedan");
  tuning_ = vehiclePreset(k);
  // Starts from the kind's own figures and replaces only those authored above zero: a sedan with
  // topSpeedKmh 100 keeps its 4.1 s and 13 m. applyFigures then derives power and brake force
  // again from the mix.
  DriveFigures road = tuning_.road;
  if (topSpeedKmh > 0) road.topSpeedKmh = topSpeedKmh;
  if (zeroTo50s > 0) road.zeroTo50s = zeroTo50s;
  if (stopFrom50m > 0) road.stopFrom50m = stopFrom50m;
  applyFigures(tuning_, road);
  tuning_.forks.present = tuning_.forks.present && builtInForks;
  // The chassis box comes from the controller; markers and other parts are the scene data's own
  // colliders on child objects, which join this body.
  RigidBody* rb = object().get<RigidBody>();
  if (!rb) rb = object().addBehaviour<RigidBody>();
  rb->mass = tuning_.mass;
  rb->centerOfMass = tuning_.centerOfMass;
  rb->friction = 0.6f;
  // The engine's pull in VehiclePhysics::applyControls adds this same damping back, so the stated
  // top speed depends on both using one constant.
  rb->drag = kBodyDamping;
  rb->angularDrag = 0.3f;
  rb->keepAwake = true;
  rb->isKinematic = false;
  rb->refresh();
  body_ = rb;
  auto* chassis = object().addBehaviour<BoxCollider>();
  // The collider takes a full size, the tuning holds halves: 0.85 x 0.45 x 1.9 becomes 1.7 x 0.9 x
  // 3.8.
  chassis->size = tuning_.bodyHalfExtents * 2;
  chassis->center = tuning_.bodyCenter;
  chassis->refresh();
}

void VehicleController::ensurePhysics() {
  if (physics_) return;
  PhysicsSystem* p = pf::physics();
  if (!p) {
    static bool told = false;
    if (!told) Log::error("VehicleController: the physics system is not installed");
    told = true;
    return;
  }
  BodyHandle h = p->bodyOf(object());
  // No dynamic body yet is not an error; the next frame tries again.
  if (h.isNull() || p->world().kind(h) != BodyKind::Dynamic) return;
  physics_ = std::make_unique<VehiclePhysics>(p->world(), h, tuning_);
  // Hands over a gear chosen before the physics existed.
  physics_->setGear(pendingGear_);
}

void VehicleController::onEnable() {
  // Undoes the hold from onDisable. It must come before ensurePhysics, which refuses a body that
  // is not dynamic.
  if (RigidBody* rb = body_.get(); rb && rb->isKinematic) {
    rb->isKinematic = false;
    rb->refresh();
  }
  ensurePhysics();
}

void VehicleController::onDisable() {
  // The component alone switched off: hold the vehicle on its transform.
  RigidBody* rb = body_.get();
  if (rb && object().activeInHierarchy() && !object().destroyed()) {
    rb->isKinematic = true;
    rb->refresh();
  }
  // Clears the stored inputs so that an old pedal does not drive the vehicle when it is switched
  // on again. The gear is kept.
  if (physics_) {
    physics_->setThrottle(0);
    physics_->setBrake(0);
    physics_->setSteer(0);
    physics_->setHandbrake(false);
  }
}

// Destroying the physics detaches the wheel action from the body and removes any forks.
void VehicleController::onDestroy() { physics_.reset(); }

void VehicleController::onFrame() {
  ensurePhysics();
  if (!physics_) return;
  // Passed on even when off: the physics then ignores its stored pedals and applies the idle brake
  // or parked hold.
  physics_->setControlEnabled(controlEnabled);
  if (controlEnabled) {
    last_ = VehicleInputHub::read(Engine::current());
    // Runs before the pedals are handed over because it writes throttle and brake into last_.
    Gear g = applyDriveKeys(last_, physics_->forwardSpeed(), gear());
    if (g != gear()) setGear(g);
    physics_->setThrottle(last_.throttle);
    physics_->setBrake(last_.brake);
    physics_->setSteer(last_.steer);
    physics_->setHandbrake(last_.handbrake);
    if (last_.toggleGear) ToggleGear();
    // Handled after the keys and the toggle, so a lever move decides the gear if several ask in
    // one frame.
    if (last_.gearLever >= 0) setGear(last_.gearLever == 1 ? Gear::Reverse : Gear::Forward);
  }
  updateWheels();
}

void VehicleController::updateWheels() {
  // Entries past the fourth are ignored and empty ones skipped. The caller has already checked
  // physics_.
  for (size_t i = 0; i < wheels.size() && i < 4; ++i)
    if (SceneObject* w = wheels[i].get()) {
      Pose p = physics_->wheelPose(int(i));
      w->transform().setPosition(p.position);
      w->transform().setRotation(p.rotation);
    }
}

// Keeps tuning_ in step too, so physics built later starts with these figures. Zero does not mean
// the kind's own here: applyFigures raises values to its minimums, such as 5 km/h.
void VehicleController::setFigures(const DriveFigures& f) {
  applyFigures(tuning_, f);
  if (physics_) physics_->setFigures(f);
}

void VehicleController::setGear(Gear g) {
  pendingGear_ = g;
  if (physics_) physics_->setGear(g);
}
Gear VehicleController::gear() const { return physics_ ? physics_->gear() : pendingGear_; }
void VehicleController::ToggleGear() {
  setGear(gear() == Gear::Forward ? Gear::Reverse : Gear::Forward);
}
void VehicleController::SetGearValue(float v) {
  setGear(v >= 0.5f ? Gear::Reverse : Gear::Forward);
}

float VehicleController::speedKmh() const { return physics_ ? physics_->speedKmh() : 0; }
float VehicleController::speedMs() const { return physics_ ? physics_->speedMs() : 0; }
float VehicleController::forwardSpeed() const { return physics_ ? physics_->forwardSpeed() : 0; }

// Without physics only the transform moves. The physics reset clears speeds and steering angle but
// leaves the gear and stored pedals alone.
void VehicleController::reset(const Pose& pose) {
  transform().setPosition(pose.position);
  transform().setRotation(pose.rotation);
  ensurePhysics();
  if (physics_) physics_->reset(pose);
}

void VehicleController::setForkLift(float input) {
  if (physics_) physics_->setForkLift(input);
}

void VehicleController::describe(ClassBuilder<VehicleController>& c) {
  c.field("kind", &VehicleController::kind);
  c.field("topSpeedKmh", &VehicleController::topSpeedKmh);
  c.field("zeroTo50s", &VehicleController::zeroTo50s);
  c.field("stopFrom50m", &VehicleController::stopFrom50m);
  c.field("controlEnabled", &VehicleController::controlEnabled);
  c.field("builtInForks", &VehicleController::builtInForks);
  c.field("wheels", &VehicleController::wheels);
  c.op("SetControlEnabled", &VehicleController::SetControlEnabled);
  c.op("ToggleGear", &VehicleController::ToggleGear);
  c.op("SetGearValue", &VehicleController::SetGearValue);
}
PF_REGISTER(VehicleController)

}  // namespace pf
