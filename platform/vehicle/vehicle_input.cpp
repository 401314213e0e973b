/*
 * Gathers driving input in two stages. GamepadSystem::beginFrame first writes the pad's sticks,
 * triggers and buttons into the engine's Input. VehicleInputHub::read then merges that with the
 * keyboard and the on-screen widgets into one DriveInput, clamps it and shows it to the tap. The
 * forward and back keys stay separate flags until applyDriveKeys, which needs the vehicle's speed
 * and gear, turns them into pedals. The control mode, the tap and the list of enabled hubs are
 * shared by the whole process.
 */
#include "platform/vehicle/vehicle_input.h"

#include <SDL.h>

#include <algorithm>

#include "platform/engine/registry_fields.h"
#include "platform/ui/controls.h"
#include "platform/vehicle/key_bindings.h"

namespace pf {

namespace {
MobileControlMode g_mode = MobileControlMode::TouchButtons;
VehicleInputHub::Tap g_tap;
}  // namespace

void VehicleInputHub::setTap(Tap tap) { g_tap = std::move(tap); }

MobileControlMode MobileControls::mode() { return g_mode; }
void MobileControls::setMode(MobileControlMode m) { g_mode = m; }

// Either source is enough, Press or the pointer on the Button, but an inactive button counts as
// released whatever its state.
bool ControlButton::pressed() const {
  if (!isActiveAndEnabled()) return false;
  if (held_) return true;
  Button* b = get<Button>();
  return b && b->pressed;
}
void ControlButton::describe(ClassBuilder<ControlButton>& c) {
  c.op("Press", &ControlButton::Press);
  c.op("Release", &ControlButton::Release);
}
PF_REGISTER(ControlButton)

void SteeringWheelWidget::SetValue(float v) { value = std::clamp(v, -1.0f, 1.0f); }
void SteeringWheelWidget::describe(ClassBuilder<SteeringWheelWidget>& c) {
  c.field("value", &SteeringWheelWidget::value);
  c.op("SetValue", &SteeringWheelWidget::SetValue);
}
PF_REGISTER(SteeringWheelWidget)

DriveInput VehicleInputHub::widgets() const {
  DriveInput in;
  // An unassigned widget counts as released, so a scene may leave some out.
  auto held = [](const Ref<ControlButton>& b) { return b && b->pressed(); };
  if (held(accelerator)) in.throttle = 1;
  if (held(brake)) in.brake = 1;
  switch (MobileControls::mode()) {
    case MobileControlMode::TouchButtons:
      // Holding both sides cancels out: 1 - 1 = 0.
      in.steer = (held(steerRight) ? 1.0f : 0.0f) - (held(steerLeft) ? 1.0f : 0.0f);
      break;
    case MobileControlMode::SteeringWheel:
      if (steeringWheel && steeringWheel->isActiveAndEnabled())
        in.steer = steeringWheel->steerValue();
      break;
    case MobileControlMode::Tilt:
      break;  // read from the tilt axis in read()
  }
  return in;
}

// Holds plain pointers, so a hub must leave the list in onDisable before it is destroyed.
std::vector<VehicleInputHub*>& VehicleInputHub::enabledHubs() {
  static std::vector<VehicleInputHub*> hubs;
  return hubs;
}

void VehicleInputHub::onEnable() { enabledHubs().push_back(this); }
void VehicleInputHub::onDisable() { std::erase(enabledHubs(), this); }

VehicleInputHub* VehicleInputHub::find(Engine& engine) {
  const auto& hubs = enabledHubs();
  if (hubs.empty()) return nullptr;
  // The usual single hub is returned without a scene search; only several enabled hubs cost one.
  if (hubs.size() == 1) return hubs.front();
  return engine.findObjectOfType<VehicleInputHub>();
}

DriveInput VehicleInputHub::read(Engine& engine) {
  DriveInput in;
  if (VehicleInputHub* hub = find(engine)) {
    in = hub->widgets();
    // Reports a change of position, not the position itself. With lever_ at 0, a pending 1 gives
    // gearLever 1 and is remembered; another 1 later gives nothing, so a gear since changed by key
    // is not overridden.
    if (hub->pendingLever_ >= 0 && hub->pendingLever_ != hub->lever_) {
      in.gearLever = hub->pendingLever_;  // taken by the vehicle that reads it
      hub->lever_ = hub->pendingLever_;
    }
    // Cleared on every read, so a second read in the same frame sees no lever move.
    hub->pendingLever_ = -1;
  }
  const Input& k = engine.input();
  // The driving keys are the level's: not while a prompt, the pause panel or an ad is over it.
  static const KeyBindings kNoKeys = [] {
    KeyBindings b;
    // Binding every action to Key::Unknown lets the code below run unchanged while the keys belong
    // to something else.
    for (auto& keys : b.keys) keys = {Key::Unknown, Key::Unknown};
    return b;
  }();
  VehicleInputHub* hub = find(engine);
  bool ours = k.keysReach(hub ? &hub->object() : nullptr);
  const KeyBindings& keyMap = ours ? KeyBindings::current() : kNoKeys;
  in.forwardKey = keyMap.held(k, DriveAction::Forward);
  in.backKey = keyMap.held(k, DriveAction::Back);
  float keys = (keyMap.held(k, DriveAction::Right) ? 1.0f : 0.0f) -
               (keyMap.held(k, DriveAction::Left) ? 1.0f : 0.0f);
  // Steering sources add up and are clamped at the end: the right key with the stick at 0.5 makes
  // 1.5, cut to 1, while the left key against that stick leaves -0.5.
  in.steer += keys;
  in.steer += k.axis(Axis::Steer);
  if (MobileControls::mode() == MobileControlMode::Tilt) in.steer += k.axis(Axis::Tilt);
  // Pedals take the strongest source instead of a sum, so a trigger at 0.4 does not weaken a held
  // on-screen button.
  in.throttle = std::max(in.throttle, k.axis(Axis::Throttle));
  in.brake = std::max(in.brake, k.axis(Axis::Brake));
  in.handbrake = keyMap.held(k, DriveAction::Handbrake);
  in.toggleGear = keyMap.pressed(k, DriveAction::Gear);
  // Pad buttons follow the same rule as the keys and count only when the keys reach the level.
  if (GamepadSystem* pad = engine.system<GamepadSystem>(); pad && ours) {
    in.handbrake = in.handbrake || pad->handbrake();
    in.toggleGear = in.toggleGear || pad->gearPressed();
  }
  in.steer = std::clamp(in.steer, -1.0f, 1.0f);
  in.throttle = std::clamp(in.throttle, 0.0f, 1.0f);
  in.brake = std::clamp(in.brake, 0.0f, 1.0f);
  // Comes after the clamping, so values the tap puts in are not limited here; VehiclePhysics
  // clamps pedals and steering again in its setters.
  if (g_tap) g_tap(in);
  return in;
}

Gear applyDriveKeys(DriveInput& in, float forwardSpeed, Gear gear) {
  if (!in.forwardKey && !in.backKey) return gear;
  if (in.forwardKey && in.backKey) {
    // Full brake, with the gear kept, so the two keys never flip it back and forth.
    in.brake = 1;
    return gear;
  }
  Gear wanted = in.forwardKey ? Gear::Forward : Gear::Reverse;
  // Moving against the key's way (faster than a stand): brake first.
  float against = wanted == Gear::Forward ? -forwardSpeed : forwardSpeed;
  // In Forward at 10 m/s the back key gives against = 10, so it brakes and keeps the gear; at 0.4
  // m/s it falls through to Reverse with full throttle. If the gear already matches the key, it
  // accelerates at once, even while rolling the other way.
  if (gear != wanted && against > kStandingSpeed) {
    in.brake = 1;
    return gear;
  }
  in.throttle = 1;
  return wanted;
}

void VehicleInputHub::describe(ClassBuilder<VehicleInputHub>& c) {
  c.field("accelerator", &VehicleInputHub::accelerator);
  c.field("brake", &VehicleInputHub::brake);
  c.field("steerLeft", &VehicleInputHub::steerLeft);
  c.field("steerRight", &VehicleInputHub::steerRight);
  c.field("steeringWheel", &VehicleInputHub::steeringWheel);
  c.op("SetGearValue", &VehicleInputHub::SetGearValue);
}
PF_REGISTER(VehicleInputHub)

// ---- Game controller
// ------------------------------------------------------------------------------

GamepadSystem::~GamepadSystem() {
  // Once SDL's controller part has shut down, the handle is no longer valid and must not be
  // closed.
  if (pad_ && SDL_WasInit(SDL_INIT_GAMECONTROLLER))
    SDL_GameControllerClose(static_cast<SDL_GameController*>(pad_));
}

void GamepadSystem::beginFrame(Engine& engine) {
  // Cleared ahead of the early returns, so a press lasts one frame even if the pad disappears.
  gearPressed_ = false;
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
  auto* pad = static_cast<SDL_GameController*>(pad_);
  if (pad && !SDL_GameControllerGetAttached(pad)) {
    feedButtons(engine.input(), nullptr);  // a pad pulled out lets go of its buttons
    SDL_GameControllerClose(pad);
    pad = nullptr;
    pad_ = nullptr;
    // With no pad the function returns before it writes the axes, so the last stick and trigger
    // values would otherwise stay in force.
    engine.input().setAxis(Axis::Steer, 0);
    engine.input().setAxis(Axis::Throttle, 0);
    engine.input().setAxis(Axis::Brake, 0);
  }
  if (!pad) {
    // Starts at 0, so the first frame searches at once; after that 60 frames pass between
    // searches, which spares the device scan on each frame.
    if (retry_-- > 0) return;
    retry_ = 60;  // look for a newly plugged pad about once a second
    for (int i = 0; i < SDL_NumJoysticks() && !pad; ++i)
      if (SDL_IsGameController(i)) pad = SDL_GameControllerOpen(i);
    pad_ = pad;
    if (!pad) return;
  }
  auto axis = [pad](SDL_GameControllerAxis a) {
    // SDL's range is -32768 to 32767, so full left comes out a hair below -1; read() clamps it.
    return SDL_GameControllerGetAxis(pad, a) / 32767.0f;
  };
  float steer = axis(SDL_CONTROLLER_AXIS_LEFTX);
  // Values outside the zone are not rescaled: 0.11 gives 0, but 0.13 stays 0.13.
  if (std::abs(steer) < 0.12f) steer = 0;  // dead zone
  engine.input().setAxis(Axis::Steer, steer);
  engine.input().setAxis(Axis::Throttle, std::max(0.0f, axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT)));
  engine.input().setAxis(Axis::Brake, std::max(0.0f, axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT)));
  handbrake_ = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_A);
  bool gear = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_B);
  // True only on the frame the button goes down. Without gearHeld_ a held button would flip the
  // gear every frame.
  gearPressed_ = gear && !gearHeld_;
  gearHeld_ = gear;
  feedButtons(engine.input(), pad);
}

// The pad's buttons, and the left stick pushed well over, become pad keys of this very frame:
// the menus read them as Return, Escape and the arrows (see the input stack), the pause key reads
// Start, and a recording keeps them like any key.
void GamepadSystem::feedButtons(Input& in, void* handle) {
  // A null handle reads as a centred stick with no button down, so the loop below releases each
  // pad key still held.
  auto* pad = static_cast<SDL_GameController*>(handle);
  struct Map {
    SDL_GameControllerButton button;
    Key key;
  };
  static const Map kButtons[] = {
      {SDL_CONTROLLER_BUTTON_A, Key::PadA},
      {SDL_CONTROLLER_BUTTON_B, Key::PadB},
      {SDL_CONTROLLER_BUTTON_X, Key::PadX},
      {SDL_CONTROLLER_BUTTON_Y, Key::PadY},
      {SDL_CONTROLLER_BUTTON_BACK, Key::PadBack},
      {SDL_CONTROLLER_BUTTON_START, Key::PadStart},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Key::PadLeftShoulder},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Key::PadRightShoulder},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, Key::PadUp},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::PadDown},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::PadLeft},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::PadRight},
  };
  float x = pad ? SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX) / 32767.0f : 0;
  float y = pad ? SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY) / 32767.0f : 0;
  // The stick leans into a direction past 0.6 and lets go under 0.3, so a stick at rest near the
  // line does not chatter.
  auto lean = [&](int i, float v) {
    bool was = stick_[size_t(i)];
    // For example 0.5 on the way out is not yet a lean, 0.65 is, 0.4 on the way back still is, and
    // 0.25 ends it.
    stick_[size_t(i)] = was ? v > 0.3f : v > 0.6f;
    return stick_[size_t(i)];
  };
  // SDL's Y axis grows downwards, so up is -y. The indices follow the order of stick_.
  bool stickUp = lean(0, -y), stickDown = lean(1, y), stickLeft = lean(2, -x),
       stickRight = lean(3, x);
  for (const Map& m : kButtons) {
    bool down = pad && SDL_GameControllerGetButton(pad, m.button);
    // The D-pad and the stick share one key, so they are joined before the comparison; the key is
    // let go only when both are.
    if (m.key == Key::PadUp) down = down || stickUp;
    if (m.key == Key::PadDown) down = down || stickDown;
    if (m.key == Key::PadLeft) down = down || stickLeft;
    if (m.key == Key::PadRight) down = down || stickRight;
    // Compares with the state Input already holds, so only changes are applied and a held button
    // is not pressed again every frame.
    if (down != in.key(m.key)) in.applyNow(m.key, down);
  }
}

}  // namespace pf
