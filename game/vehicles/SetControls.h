// Applies the stored control scheme once, when the play scene starts: "Controls" = "Steering",
// "Tilt" or "Buttons" (stored as "Arrow" by the garage's and the pause panel's settings) sets the
// global control mode, shows that scheme's group of on-screen controls (hiding the other two) and
// hands its pedals (and wheel or steer buttons) to the input hub. The match is exact; any other
// value, "" included, leaves everything as authored. Hub
// references a scheme does not name keep their authored value.
#pragma once

#include "platform/engine/object.h"
#include "platform/vehicle/vehicle_input.h"

class SetControls : public pf::Behaviour {
 public:
  pf::Ref<pf::VehicleInputHub> mobileButton;
  pf::Ref<pf::SceneObject> SteeringControls;
  pf::Ref<pf::ControlButton> SteeringRace;
  pf::Ref<pf::ControlButton> SteeringBreak;
  pf::Ref<pf::SteeringWheelWidget> SteeringWheel;
  pf::Ref<pf::SceneObject> TiltControls;
  pf::Ref<pf::ControlButton> TiltRace;
  pf::Ref<pf::ControlButton> TiltBreak;
  pf::Ref<pf::SceneObject> ButtonControls;
  pf::Ref<pf::ControlButton> ButtonRace;
  pf::Ref<pf::ControlButton> ButtonBreak;
  pf::Ref<pf::ControlButton> ButtonTurnLeft;
  pf::Ref<pf::ControlButton> ButtonTurnRight;

  void onStart() override;
  static void describe(pf::ClassBuilder<SetControls>& c);
};
