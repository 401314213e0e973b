// A camera that circles a target at a fixed pitch and distance, always looking at it. Its place is
// smoothed per coordinate, so it glides in (from the world origin on its first frames) and trails
// a moving target a little. World axes throughout: the target's own rotation is not used.
#pragma once

#include "platform/engine/object.h"

class CameraRotate : public pf::Behaviour {
 public:
  pf::Ref<pf::SceneObject> TargetLookAt;
  float Distance = 20;
  float X_Smooth = 0.05f;  // seconds, x and z
  float Y_Smooth = 0.1f;   // seconds, y
  float height = 35;       // degrees above the target's horizontal plane
  float rotX = 0;          // yaw around the target, degrees; grows without bound
  float speed = 80;        // degrees per second
  pf::Vec3 desiredPosition{};
  float velX = 0, velY = 0, velZ = 0;
  pf::Vec3 position{};

  void onLateFrame() override;
  void AngleCalc();
  void CalculateDesiredPosition();
  void UpdatePosition();
  pf::Vec3 CalculatePosition(float rotationX, float rotationY, float distance) const;
  static void describe(pf::ClassBuilder<CameraRotate>& c);

  // One smoothed coordinate: current towards target over about smoothTime seconds; never passes
  // the target, never divides by a zero time.
  static float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt);
};
