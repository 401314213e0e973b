#include "game/play/OrbitCamera.h"

#include <cmath>

#include "platform/engine/registry_fields.h"

void OrbitCamera::onLateFrame() {
  pf::Engine& e = pf::Engine::current();
  for (const pf::PointerEvent& p : e.input().pointerEvents()) {
    if (p.kind == pf::PointerKind::Down && !dragging_) {
      dragging_ = true;
      dragId_ = p.id;
      last_ = p.position;
    } else if (dragging_ && p.id == dragId_) {
      yaw += (p.position.x - last_.x) * dragSpeed;
      last_ = p.position;
      if (p.kind == pf::PointerKind::Up) dragging_ = false;
    }
  }
  // Real time: the overview keeps turning behind a paused game or the results.
  if (!dragging_) yaw += autoTurnSpeed * e.realFrameTime();
  place();
}

void OrbitCamera::place() {
  yaw = std::fmod(yaw, 360.0f);
  if (!target) return;
  pf::Vec3 centre = target->transform().position();
  // Distance is measured straight from the target, along the tilted line of sight.
  const float deg = 3.14159265f / 180.0f;
  float flat = std::cos(pitch * deg) * distance;
  pf::Vec3 offset{-std::sin(yaw * deg) * flat, std::sin(pitch * deg) * distance,
                  -std::cos(yaw * deg) * flat};
  transform().setPosition(centre + offset);
  transform().lookAt(centre);
}

void OrbitCamera::describe(pf::ClassBuilder<OrbitCamera>& c) {
  c.field("target", &OrbitCamera::target);
  c.field("distance", &OrbitCamera::distance);
  c.field("pitch", &OrbitCamera::pitch);
  c.field("yaw", &OrbitCamera::yaw);
  c.field("autoTurnSpeed", &OrbitCamera::autoTurnSpeed);
  c.field("dragSpeed", &OrbitCamera::dragSpeed);
}
PF_REGISTER(OrbitCamera)
