/*
 * Moves its own object after a target in the late step of the frame. Yaw and height are eased from
 * the object's current transform, so no separate state is kept between frames, while the
 * horizontal distance is applied in full at once.
 */
#include "game/vehicles/SmoothFollowCSharp.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/registry_fields.h"
#include "game/play/GameManager.h"

void SmoothFollowCSharp::onStart() {
  // A target set beforehand wins; the play controller's vehicle is just the fallback, read once.
  if (!target && GameManagerScript) target = GameManagerScript->vehicle;
}

void SmoothFollowCSharp::onLateFrame() {
  if (!target) return;
  float dt = pf::Engine::current().frameTime();
  pf::Transform& t = target->transform();
  float wantedYaw = t.eulerAngles().y;
  float wantedHeight = t.position().y + height;
  float yaw = transform().eulerAngles().y;
  float y = transform().position().y;
  // The shorter way round: the difference brought into -180..180.
  float d = std::remainder(wantedYaw - yaw, 360.0f);
  // The clamp stops a long frame from overshooting: at damping 3, 0.1 s closes 0.3 of the gap and
  // 0.5 s closes it fully, not 1.5 times.
  yaw += d * std::clamp(rotationDamping * dt, 0.0f, 1.0f);
  y += (wantedHeight - y) * std::clamp(heightDamping * dt, 0.0f, 1.0f);
  pf::Vec3 back = pf::Quat::axisAngle({0, 1, 0}, yaw).rotate({0, 0, 1}) * distance;
  pf::Vec3 p = t.position() - back;
  p.y = y;
  transform().setPosition(p);
  transform().lookAt(t.position(), {0, 1, 0});
}

void SmoothFollowCSharp::describe(pf::ClassBuilder<SmoothFollowCSharp>& c) {
  c.field("GameManagerScript", &SmoothFollowCSharp::GameManagerScript);
  c.field("target", &SmoothFollowCSharp::target);
  c.field("distance", &SmoothFollowCSharp::distance);
  c.field("height", &SmoothFollowCSharp::height);
  c.field("heightDamping", &SmoothFollowCSharp::heightDamping);
  c.field("rotationDamping", &SmoothFollowCSharp::rotationDamping);
}
PF_REGISTER(SmoothFollowCSharp)
