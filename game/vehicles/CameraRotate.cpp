/*
 * Moves the camera once per late frame in three steps that must keep their order: the yaw
 * advances, the desired point on the orbit is computed from it, and the smoothed position moves
 * towards that point. The smoothing speeds persist between frames.
 */
#include "game/vehicles/CameraRotate.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/registry_fields.h"

// A damped spring step, with k standing in for exp(-x). From 0 towards 10 at rest, with smoothTime
// 0.1 and dt 0.05, x is 1, k about 0.368 and the result about 2.63.
float CameraRotate::smoothDamp(float current, float target, float& velocity, float smoothTime,
                               float dt) {
  float t = std::max(smoothTime, 1e-4f);
  float omega = 2 / t;
  float x = omega * dt;
  float k = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  float d = current - target;
  float m = (velocity + omega * d) * dt;
  velocity = (velocity - omega * m) * k;
  float r = target + (d + m) * k;
  // Reached or passed the target: stop there.
  if ((target > current && r > target) || (target <= current && r <= target)) {
    // Clearing the speed keeps it from carrying the next step past the target.
    r = target;
    velocity = 0;
  }
  return r;
}

void CameraRotate::AngleCalc() { rotX += pf::Engine::current().frameTime() * speed; }

// With rotationX 35 and distance 20 the camera sits about 11.5 above the target and 16.4 away
// horizontally.
pf::Vec3 CameraRotate::CalculatePosition(float rotationX, float rotationY, float distance) const {
  // (0, 0, -distance) turned by rotationX about world x, then by rotationY about world y.
  pf::Vec3 offset =
      (pf::Quat::axisAngle({0, 1, 0}, rotationY) * pf::Quat::axisAngle({1, 0, 0}, rotationX))
          .rotate({0, 0, -distance});
  pf::Vec3 target = TargetLookAt ? TargetLookAt->transform().position() : pf::Vec3{};
  return target + offset;
}

void CameraRotate::CalculateDesiredPosition() {
  // Despite its name, rotX is the turn about world y; height is the pitch.
  desiredPosition = CalculatePosition(height, rotX, Distance);
}

void CameraRotate::UpdatePosition() {
  float dt = pf::Engine::current().frameTime();
  position.x = smoothDamp(position.x, desiredPosition.x, velX, X_Smooth, dt);
  position.y = smoothDamp(position.y, desiredPosition.y, velY, Y_Smooth, dt);
  position.z = smoothDamp(position.z, desiredPosition.z, velZ, X_Smooth, dt);
  // The move comes first because the aim depends on where the camera stands.
  transform().setPosition(position);
  if (TargetLookAt) transform().lookAt(TargetLookAt->transform().position(), {0, 1, 0});
}

void CameraRotate::onLateFrame() {
  if (!TargetLookAt) return;
  AngleCalc();
  CalculateDesiredPosition();
  UpdatePosition();
}

void CameraRotate::describe(pf::ClassBuilder<CameraRotate>& c) {
  c.field("TargetLookAt", &CameraRotate::TargetLookAt);
  c.field("Distance", &CameraRotate::Distance);
  c.field("X_Smooth", &CameraRotate::X_Smooth);
  c.field("Y_Smooth", &CameraRotate::Y_Smooth);
  c.field("height", &CameraRotate::height);
  c.field("speed", &CameraRotate::speed);
}
PF_REGISTER(CameraRotate)
