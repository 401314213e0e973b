#include "game/play/OrbitCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/registry_fields.h"
#include "platform/render/components.h"

void OrbitCamera::frameWith(pf::SceneObject* other) {
  alsoFrame = other;
  swing_ = 0;
  swingDir_ = 1;
}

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
  if (!dragging_) {
    float turn = autoTurnSpeed * e.realFrameTime();
    if (!alsoFrame) {
      yaw += turn;
    } else {
      swing_ += swingDir_ * turn;
      if (swing_ > swingAngle) swing_ = swingAngle, swingDir_ = -1;
      if (swing_ < -swingAngle) swing_ = -swingAngle, swingDir_ = 1;
    }
  }
  place();
}

void OrbitCamera::place() {
  yaw = std::fmod(yaw, 360.0f);
  if (!target) return;
  pf::Vec3 centre = target->transform().position();
  const float deg = 3.14159265f / 180.0f;
  float range = distance, heading = yaw + (alsoFrame ? swing_ : 0);
  // The line of sight, from the camera to the centre.
  float cp = std::cos(pitch * deg), sp = std::sin(pitch * deg);
  float sh = std::sin(heading * deg), ch = std::cos(heading * deg);
  pf::Vec3 ahead{sh * cp, -sp, ch * cp};
  if (alsoFrame) {
    pf::Vec3 a = target->transform().position(), b = alsoFrame->transform().position();
    centre = (a + b) * 0.5f;
    // Back off until each subject, with room round it, lies within the view's frame: nine
    // tenths of the half-angles, across as on the narrowest landscape window (4:3).
    float fov = 60;
    if (auto* cam = object().get<pf::Camera>()) fov = cam->fieldOfView;
    float tanUp = std::tan(0.9f * fov * 0.5f * deg), tanAcross = tanUp * 4 / 3;
    pf::Vec3 across{ch, 0, -sh}, up = pf::cross(ahead, across);
    for (pf::Vec3 p : {a, b}) {
      pf::Vec3 v = p - centre;
      float depth = pf::dot(v, ahead);
      range = std::max(range, (std::fabs(pf::dot(v, up)) + frameMargin) / tanUp - depth);
      range = std::max(range, (std::fabs(pf::dot(v, across)) + frameMargin) / tanAcross - depth);
    }
  }
  // Distance is measured straight from the centre, along the tilted line of sight.
  pf::Vec3 offset = ahead * -range;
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
  c.field("alsoFrame", &OrbitCamera::alsoFrame);
  c.field("frameMargin", &OrbitCamera::frameMargin);
  c.field("swingAngle", &OrbitCamera::swingAngle);
}
PF_REGISTER(OrbitCamera)
