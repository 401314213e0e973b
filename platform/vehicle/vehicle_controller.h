// The vehicle controller component, on a vehicle's root object.
//
// At creation it gives its object a rigid body and a chassis box collider from the kind's tuning;
// colliders on child objects (nose and tail markers, a body trigger, forks) join that body. Each
// frame, while its control-enabled flag is on, it drives from the input hub; while off it ignores
// the player and brakes gently to a stop. Switching the component itself off (rather than the flag)
// freezes the vehicle onto its transform, so it moves with whatever it is parented to (a
// turntable), until it is switched on again.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/vehicle/vehicle_input.h"
#include "platform/vehicle/vehicle_physics.h"

namespace pf {

class RigidBody;

class VehicleController : public Behaviour {
 public:
  // Authored.
  std::string kind = "sedan";  // smallCar, sedan, sportsCar, pickup, van, bus, forklift
  // Road figures (0: the kind's own): the engine, brakes and top speed are worked out from them.
  float topSpeedKmh = 0;
  float zeroTo50s = 0;
  float stopFrom50m = 0;
  bool controlEnabled = true;
  bool builtInForks = false;  // forklifts: forks as a separate kinematic part of the controller
  std::vector<Ref<SceneObject>>
      wheels;  // drawn wheels: front left, front right, rear left, rear right

  // New road figures at once, also while driving (a vehicle with upgrades).
  void setFigures(const DriveFigures& f);
  void setControlEnabled(bool on) { controlEnabled = on; }
  void SetControlEnabled(bool on) { controlEnabled = on; }
  void ToggleGear();
  // A gear lever's value: 0 (or below 0.5) drive, 1 reverse.
  void SetGearValue(float v);
  void setGear(Gear g);
  Gear gear() const;

  float speedKmh() const;
  float speedMs() const;
  float forwardSpeed() const;
  // Puts the vehicle at a pose at rest (its object follows at once).
  void reset(const Pose& pose);
  // Forks of a forklift (built-in forks only): lift input in [-1, 1].
  void setForkLift(float input);

  VehiclePhysics* physics() const { return physics_.get(); }
  const VehicleTuning& tuning() const { return tuning_; }
  // The last input the vehicle was driven with (for the HUD and tests).
  const DriveInput& lastInput() const { return last_; }

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  void onFrame() override;
  void onDestroy() override;
  static void describe(ClassBuilder<VehicleController>& c);

 private:
  void ensurePhysics();
  void updateWheels();

  VehicleTuning tuning_;
  std::unique_ptr<VehiclePhysics> physics_;
  Ref<RigidBody> body_;
  Gear pendingGear_ = Gear::Forward;
  DriveInput last_;
};

// Looks up a kind by its authored name; false if unknown.
bool vehicleKindFromName(std::string_view name, VehicleKind& out);

}  // namespace pf
