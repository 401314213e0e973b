// The drivable vehicle: a raycast-wheel vehicle on a physics body, with authored tuning, the
// player's inputs, a control-enabled flag and a forward/reverse gear.
//
// Frame: the vehicle's origin sits on the ground between its wheels; +Z is forward, +X right, Y up.
// Inputs are read every physics sub-step, so calling the setters once per frame is enough.
#pragma once

#include <memory>
#include <string>

#include "platform/physics/physics_world.h"

namespace pf {

enum class VehicleKind { SmallCar, Sedan, SportsCar, Pickup, Van, Bus, Forklift };
enum class Gear { Forward, Reverse };
enum class DriveWheels { Front, Rear, All };

struct ForkTuning {
  bool present = false;
  Vec3 halfExtents{0.5f, 0.03f, 0.6f};  // the plate the load rests on
  Vec3 base{0, 0.1f, 2.0f};             // its centre at the lowest height, vehicle frame
  float minHeight = 0, maxHeight = 2.0f;
  float liftSpeed = 0.5f;  // metres per second at full lift input
};

// What a vehicle does on the flat, the way a road test states it. A tuning's engine, brake and
// top speed are worked out from these (applyFigures), so a figure asked for is a figure driven.
struct DriveFigures {
  float zeroTo50s = 4.1f;    // seconds from rest to 50 km/h at full throttle
  float topSpeedKmh = 155;   // forward
  float stopFrom50m = 13.0f; // metres from 50 km/h to rest at full brake
};

struct VehicleTuning {
  std::string name = "Sedan";
  float mass = 1300;
  Vec3 bodyHalfExtents{0.9f, 0.5f, 2.3f};
  Vec3 bodyCenter{0, 0.8f, 0};  // centre of the body box, vehicle frame
  Vec3 centerOfMass{0, 0.5f, 0};
  float engineForce = 5000;           // newtons at full throttle from rest, shared by the driven wheels
  float enginePower = 60000;          // watts: above enginePower / engineForce the pull falls as 1/v
  float brakeForce = 10000;           // newtons at full brake, shared by all wheels
  float handbrakeForce = 8000;        // newtons on the rear wheels
  float idleBrakeForce = 2500;        // newtons used to bring an uncontrolled vehicle to a stop
  float rollingResistance = 0.015f;   // fraction of the weight that slows a coasting vehicle
  // Fraction of the weight the engine holds back with the pedal up and a gear in: with rolling
  // resistance, a car let go at 13 km/h stops in about four seconds.
  float engineBraking = 0.065f;
  float maxSteerAngle = 35;           // degrees at the steered wheels at low speed (see steerForCircle)
  float highSpeedSteerScale = 0.35f;  // fraction of maxSteerAngle left at top speed
  float steerSpeed = 150;             // degrees per second the wheels turn towards the input
  float wheelRadius = 0.33f, wheelWidth = 0.22f;
  float wheelbase = 2.7f, track = 1.55f;
  float suspensionStiffness = 30;  // per unit of vehicle mass
  float suspensionCompression = 4.4f, suspensionRelaxation = 2.3f;
  float suspensionRestLength = 0.25f, suspensionTravel = 0.2f;  // metres
  float tireGrip = 1.6f;                                        // friction slip of the tyres
  float rollInfluence = 0.1f;  // below 1 keeps tall vehicles on their wheels in turns
  float topSpeedKmh = 150, reverseTopSpeedKmh = 30;
  DriveWheels drive = DriveWheels::Rear;
  bool rearSteer = false;  // forklifts steer with the rear wheels
  // Nose and tail markers: small trigger boxes inside the front and rear bumpers.
  Vec3 markerHalfExtents{0.4f, 0.15f, 0.1f};
  float markerHeight = 0.6f;
  ForkTuning forks;
  DriveFigures road;  // what the engine, brake and top speed were worked out from
};

VehicleTuning vehiclePreset(VehicleKind kind);

// The linear damping every vehicle body is given (per second).
constexpr float kBodyDamping = 0.02f;

// Sets the engine force, brake force and top speed that drive the figures on the flat.
void applyFigures(VehicleTuning& t, const DriveFigures& f);
// The wheel lock that turns the tyres' outer edge on a circle of this diameter (kerb to kerb) at
// walking pace, for the tuning's wheelbase, track and wheel width.
float steerForCircle(const VehicleTuning& t, float kerbToKerbM);

// User ids given to the vehicle's bodies and colliders, so the engine can name what touched.
struct VehicleIds {
  uint64_t body = 0, nose = 0, tail = 0, forks = 0;
};

class VehiclePhysics {
 public:
  VehiclePhysics(PhysicsWorld& world, const VehicleTuning& tuning, const Pose& pose,
                 const VehicleIds& ids = {});
  // Drives a dynamic body made elsewhere (the engine builds it from collider components); its
  // centre of mass must be the tuning's. The body stays when the vehicle goes.
  VehiclePhysics(PhysicsWorld& world, BodyHandle chassis, const VehicleTuning& tuning);
  ~VehiclePhysics();  // removes the bodies it made
  VehiclePhysics(const VehiclePhysics&) = delete;
  VehiclePhysics& operator=(const VehiclePhysics&) = delete;

  // Player inputs, clamped: throttle and brake in [0, 1], steer in [-1, 1] (+1 is right).
  void setThrottle(float v);
  void setBrake(float v);
  void setSteer(float v);
  void setHandbrake(bool on);
  void setGear(Gear g) { gear_ = g; }
  // New road figures while driving (an upgraded vehicle): engine, brakes and top speed.
  void setFigures(const DriveFigures& f) { applyFigures(tuning_, f); }
  void toggleGear() { gear_ = gear_ == Gear::Forward ? Gear::Reverse : Gear::Forward; }
  Gear gear() const { return gear_; }
  float throttle() const { return throttle_; }
  float brake() const { return brake_; }
  float steer() const { return steer_; }
  bool handbrake() const { return handbrake_; }

  // Off: the player's inputs are ignored (and kept) and the vehicle brakes gently to a stop.
  void setControlEnabled(bool on) { controlEnabled_ = on; }
  bool controlEnabled() const { return controlEnabled_; }

  // Speed along the vehicle's forward axis, negative when rolling backwards.
  float forwardSpeed() const;
  float speedMs() const;  // magnitude in the vehicle's ground plane
  float speedKmh() const { return speedMs() * 3.6f; }

  // Puts the vehicle at a pose, at rest, wheels straight.
  void reset(const Pose& pose);
  Pose pose() const;
  // Removes the vehicle from the simulation while inactive, keeping its state.
  void setActive(bool on);
  bool active() const;

  int wheelCount() const { return 4; }
  // Wheel centre and orientation (steering and spin) in the world, for drawing.
  Pose wheelPose(int i) const;
  bool wheelOnGround(int i) const;
  float steerAngle() const { return steerAngle_; }  // degrees, at the steered wheels

  // Forks: lift input in [-1, 1] moves them at the tuned speed; setForkHeight jumps.
  bool hasForks() const { return !forks_.isNull(); }
  void setForkLift(float input);
  void setForkHeight(float h);
  float forkHeight() const { return forkHeight_; }

  BodyHandle body() const { return body_; }
  BodyHandle forksBody() const { return forks_; }
  const VehicleTuning& tuning() const { return tuning_; }
  PhysicsWorld& world() { return world_; }

 private:
  class Drive;
  friend class Drive;
  void applyControls(float h);
  void attachWheels(const Pose& pose, uint64_t forksId);
  Pose forkLocal() const;

  PhysicsWorld& world_;
  VehicleTuning tuning_;
  BodyHandle body_, forks_;
  bool ownsBody_ = false;
  std::unique_ptr<Drive> drive_;
  float throttle_ = 0, brake_ = 0, steer_ = 0;
  bool handbrake_ = false;
  bool controlEnabled_ = true;
  Gear gear_ = Gear::Forward;
  float steerAngle_ = 0;
  float forkHeight_ = 0, forkLift_ = 0;
};

}  // namespace pf
