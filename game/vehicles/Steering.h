// The on-screen steering wheel: the player turns the wheel image around its centre with one finger.
// Rotation of the finger around the centre becomes a wheel angle in degrees (positive clockwise),
// the image is drawn turned by it, and a released wheel springs back a fixed step per frame.
// `input` is the angle as a steering value, -1 .. +1 in hundredths; the input hub polls it.
//
// Kept on purpose: there is no pointer-up handler (a tap that never drags leaves the wheel held
// until a later drag ends or the wheel is switched off); the centre is measured once; the return
// step does not follow the frame time; on the frame the wheel snaps to 0 it is not redrawn.
#pragma once

#include "platform/engine/object.h"
#include "platform/ui/controls.h"
#include "platform/vehicle/vehicle_input.h"

class Steering : public pf::SteeringWheelWidget {
 public:
  pf::Ref<pf::SceneObject> wheelObject;
  pf::Ref<pf::Image> steeringWheelTexture;
  float input = 0;
  float steeringWheelAngle = 0;
  float steeringWheelMaximumsteerAngle = 270;
  float steeringWheelResetPosSpeed = 20;
  float steeringWheelCenterDeadZoneRadius = 5;
  pf::Ref<pf::RectTransform> steeringWheelRect;
  float steeringWheelTempAngle = 0;
  float steeringWheelNewAngle = 0;
  bool steeringWheelPressed = false;
  pf::Vec2 steeringWheelCenter;
  pf::Vec2 steeringWheelTouchPos;
  pf::Ref<pf::PointerEvents> eventTrigger;

  void SteeringWheelInit();
  void SteeringWheelEventsInit();
  void SteeringWheelControlling();
  float GetSteeringWheelInput() const;
  bool isSteeringWheelPressed() const { return steeringWheelPressed; }
  // The finger's direction from the centre: 0 straight up, 90 level on either side, 180 down.
  float directionAngle(pf::Vec2 p) const;

  float steerValue() const override { return input; }

  void onCreate() override;
  void onFrame() override;
  void onDisable() override;
  static void describe(pf::ClassBuilder<Steering>& c);

 private:
  void draw();
};
