// Driving input: the global mobile control mode, the on-screen widgets, and the input hub that
// merges them with the keyboard, a game controller and tilt into one set of pedal and wheel values.
//
// Keyboard (the defaults; the player may remap them, see key_bindings.h): Up/W accelerate, Down/S
// brake, Left/A and Right/D steer, Space handbrake, R flips the gear. Game controller: left stick
// steers, right trigger accelerates, left trigger brakes, A is the handbrake, B flips the gear. On
// screen, the mode decides what steers: the left/right buttons (touch buttons), the steering-wheel
// widget (steering wheel) or the tilt axis (tilt).
#pragma once

#include <array>
#include <functional>

#include <vector>

#include "platform/engine/engine.h"
#include "platform/vehicle/vehicle_physics.h"

namespace pf {

enum class MobileControlMode { TouchButtons = 0, Tilt = 1, SteeringWheel = 2 };

// A choice for the whole run, not for one scene.
class MobileControls {
 public:
  static MobileControlMode mode();
  static void setMode(MobileControlMode m);
};

// A hold button the hub reads: held while a pointer holds the Button on its object, or between
// Press and Release (for pointer-down/up lists in the scene data).
class ControlButton : public Behaviour {
 public:
  bool pressed() const;
  void Press() { held_ = true; }
  void Release() { held_ = false; }
  void onDisable() override { held_ = false; }
  static void describe(ClassBuilder<ControlButton>& c);

 private:
  bool held_ = false;
};

// The on-screen steering wheel's value: -1 full left, +1 full right. The hub reads steerValue():
// the plain widget's is `value` (SetValue writes it); a wheel control derived from it gives its
// own.
class SteeringWheelWidget : public Behaviour {
 public:
  float value = 0;
  virtual float steerValue() const { return value; }
  void SetValue(float v);
  static void describe(ClassBuilder<SteeringWheelWidget>& c);
};

struct DriveInput {
  float throttle = 0, brake = 0, steer = 0;
  bool handbrake = false;
  bool toggleGear = false;  // pressed this frame
  // The keyboard's Up/W and Down/S, held. They are not pedals: see applyDriveKeys().
  bool forwardKey = false, backKey = false;
  int gearLever = -1;  // an on-screen gear lever moved this frame: 0 drive, 1 reverse
};

// What the forward and back keys do, given the vehicle's speed along its nose (m/s) and its gear:
// the key that points the way the gear drives accelerates; the other one brakes, and once the
// vehicle stands it switches the gear (the same gear R flips) and drives that way. Both keys
// together brake. Returns the gear to use.
Gear applyDriveKeys(DriveInput& in, float forwardSpeed, Gear gear);
constexpr float kStandingSpeed = 0.5f;  // m/s: below this a vehicle counts as standing

class VehicleInputHub : public Behaviour {
 public:
  Ref<ControlButton> accelerator, brake, steerLeft, steerRight;
  Ref<SteeringWheelWidget> steeringWheel;

  // The on-screen gear lever's value (below 0.5 drive, else reverse). The driven vehicle takes a
  // move of the lever on its next frame; a lever that went there and back within one frame (the
  // gear button's start-up flips) asks for nothing. The vehicle's gear stays the one gear state
  // that keys and buttons also switch.
  void SetGearValue(float v) { pendingLever_ = v >= 0.5f ? 1 : 0; }

  // The on-screen part alone.
  DriveInput widgets() const;
  // Everything the player does this frame: the active hub (if the scene has one), keyboard,
  // game controller and tilt, each clamped to its range.
  static DriveInput read(Engine& engine);
  // Sees every read's result last and may change it: the run recorder keeps it, a replay puts the
  // recorded input in its place. Empty for none.
  using Tap = std::function<void(DriveInput&)>;
  static void setTap(Tap tap);
  void onEnable() override;
  void onDisable() override;
  static void describe(ClassBuilder<VehicleInputHub>& c);

 private:
  // The hub read each frame without searching the scene: the enabled hubs, in the order they were
  // enabled (the game has one; with several, read() falls back to the scene's first).
  static std::vector<VehicleInputHub*>& enabledHubs();
  static VehicleInputHub* find(Engine& engine);
  int pendingLever_ = -1;
  int lever_ = 0;  // the lever position last handed to a vehicle
};

// Reads the first game controller into the engine's axes each frame, and its buttons into pad
// keys (when SDL's game controller part is running; headless runs have none). A pad plugged in
// later is found within a second; one pulled out lets go of everything it held.
class GamepadSystem : public EngineSystem {
 public:
  ~GamepadSystem() override;
  void beginFrame(Engine& engine) override;
  bool handbrake() const { return handbrake_; }
  bool gearPressed() const { return gearPressed_; }

 private:
  void feedButtons(Input& in, void* pad);
  void* pad_ = nullptr;          // SDL_GameController
  std::array<bool, 4> stick_{};  // the left stick leaning up, down, left, right
  bool handbrake_ = false, gearHeld_ = false, gearPressed_ = false;
  int retry_ = 0;
};

}  // namespace pf
