/*
 * Turns one string preference into three changes made together: the global input mode, which of
 * three control groups is visible, and which widgets the input hub points at. The preference is
 * read in onStart and nowhere else here, so a value stored later takes effect when this behaviour
 * next starts. A recognised scheme sets all three groups explicitly, so the outcome does not
 * depend on which of them the scene had active.
 */
#include "game/vehicles/SetControls.h"

#include "platform/engine/registry_fields.h"
#include "platform/store/prefs.h"

namespace {
// An unset group is skipped, so a scene can do without one.
void show(const pf::Ref<pf::SceneObject>& group, bool on) {
  if (pf::SceneObject* g = group.get()) g->setActive(on);
}
}  // namespace

void SetControls::onStart() {
  std::string controls = pf::Prefs::getString("Controls", "");
  pf::VehicleInputHub* hub = mobileButton.get();
  if (controls == "Steering") {
    pf::MobileControls::setMode(pf::MobileControlMode::SteeringWheel);
    show(SteeringControls, true);
    show(TiltControls, false);
    show(ButtonControls, false);
    // Without a hub the mode and the groups are still switched; just the wiring of pedals and
    // steering is left out.
    if (hub) {
      hub->accelerator = SteeringRace;
      hub->brake = SteeringBreak;
      hub->steeringWheel = SteeringWheel;
    }
  } else if (controls == "Tilt") {
    pf::MobileControls::setMode(pf::MobileControlMode::Tilt);
    show(SteeringControls, false);
    show(TiltControls, true);
    show(ButtonControls, false);
    if (hub) {
      hub->accelerator = TiltRace;
      hub->brake = TiltBreak;
    }
  } else if (controls == "Buttons" || controls == "Arrow") {  // the toggle panels say "Arrow"
    pf::MobileControls::setMode(pf::MobileControlMode::TouchButtons);
    show(SteeringControls, false);
    show(TiltControls, false);
    show(ButtonControls, true);
    if (hub) {
      hub->accelerator = ButtonRace;
      hub->brake = ButtonBreak;
      hub->steerLeft = ButtonTurnLeft;
      hub->steerRight = ButtonTurnRight;
    }
  }
}

void SetControls::describe(pf::ClassBuilder<SetControls>& c) {
  c.field("mobileButton", &SetControls::mobileButton);
  c.field("SteeringControls", &SetControls::SteeringControls);
  c.field("SteeringRace", &SetControls::SteeringRace);
  c.field("SteeringBreak", &SetControls::SteeringBreak);
  c.field("SteeringWheel", &SetControls::SteeringWheel);
  c.field("TiltControls", &SetControls::TiltControls);
  c.field("TiltRace", &SetControls::TiltRace);
  c.field("TiltBreak", &SetControls::TiltBreak);
  c.field("ButtonControls", &SetControls::ButtonControls);
  c.field("ButtonRace", &SetControls::ButtonRace);
  c.field("ButtonBreak", &SetControls::ButtonBreak);
  c.field("ButtonTurnLeft", &SetControls::ButtonTurnLeft);
  c.field("ButtonTurnRight", &SetControls::ButtonTurnRight);
}
PF_REGISTER(SetControls)
