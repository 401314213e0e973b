#include "platform/vehicle/vehicle_camera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/registry_fields.h"
#include "platform/vehicle/key_bindings.h"
#include "platform/vehicle/vehicle_controller.h"

namespace pf {

void VehicleCamera::setTarget(VehicleController* v) {
  target = v;
  boomLength_ = -1;
}

void VehicleCamera::setView(VehicleView v) {
  if (v == view_) return;
  view_ = v;
  snap_ = true;  // a cut, not a glide across the level
}

void VehicleCamera::onLateFrame() {
  VehicleController* v = target.get();
  if (!v) return;
  Engine& e = Engine::current();
  if (e.input().keysReach(&object()) &&
      KeyBindings::current().pressed(e.input(), DriveAction::Camera))
    CycleView();
  float dt = e.frameTime();
  if (dt <= 0 && !snap_) return;  // paused: hold still

  const Transform& t = v->transform();
  Vec3 pos = t.position();
  // Heading only: the camera does not roll or pitch with the body.
  Vec3 fwd = t.forward();
  fwd.y = 0;
  if (fwd.lengthSq() < 1e-6f) fwd = {0, 0, 1};
  fwd = Quat::axisAngle({0, 1, 0}, orbitYaw).rotate(fwd.normalized());

  Vec3 velocity;
  if (VehiclePhysics* p = v->physics()) velocity = p->world().linearVelocity(p->body());
  velocity.y = 0;

  // Framing grows with the vehicle: a bus is seen whole from as far behind its tail as a car is.
  const VehicleTuning& tu = v->tuning();
  const float halfLength = tu.bodyHalfExtents.z;
  const float roof = tu.bodyCenter.y + tu.bodyHalfExtents.y;
  const float boom = distance + std::max(0.0f, halfLength - 2.3f) * 1.4f;
  const float lift = std::max(0.0f, roof - 1.5f);
  const Vec3 pivot = pos + Vec3{0, lookHeight + lift * 0.5f, 0};

  Vec3 wanted, look;
  bool rigid = false;
  switch (view_) {
    case VehicleView::Chase:
      wanted = pos - fwd * boom + Vec3{0, height + lift, 0};
      look = pivot + velocity * lookAhead;
      break;
    case VehicleView::TopDown: {
      // High enough to see the bay around the longest car; a little behind so "up" stays forward.
      float reach = std::max(v->tuning().bodyHalfExtents.z, 2.0f);
      wanted = pos - fwd * (reach * 0.4f) + Vec3{0, 6.0f + reach * 3.0f, 0};
      look = pos;
      break;
    }
    case VehicleView::Bumper: {
      const VehicleTuning& tu = v->tuning();
      Vec3 nose = t.rotation().rotate(Vec3{0, tu.bodyCenter.y + tu.bodyHalfExtents.y * 0.6f,
                                           tu.bodyCenter.z + tu.bodyHalfExtents.z + 0.1f});
      wanted = pos + nose;
      look = wanted + t.forward() * 20.0f;
      rigid = true;
      break;
    }
  }

  Vec3 now = transform().position();
  Vec3 next = wanted;
  if (!snap_ && !rigid)
    next = now + (wanted - now) * (1.0f - std::exp(-dt / std::max(positionLag, 1e-3f)));
  if (!rigid) next = keepInSight(*v, pivot, next, halfLength, dt);
  snap_ = false;
  transform().setPosition(next);
  Vec3 dir = look - next;
  if (dir.lengthSq() > 1e-6f) transform().setRotation(Quat::lookRotation(dir));
}

// Walls, pillars and the deck above stay out from between the camera and the vehicle: a ball swept
// from the vehicle to where the camera would go stops short of whatever it touches, and the camera
// sits there, at once; once the way is clear again it eases back out. Pulled in closer than the
// vehicle's own length, it rises over the roof instead of sinking into the body.
Vec3 VehicleCamera::keepInSight(VehicleController& v, Vec3 pivot, Vec3 at, float halfLength,
                                float dt) {
  VehiclePhysics* p = v.physics();
  if (!p || !p->active()) {
    boomLength_ = -1;
    return at;
  }
  PhysicsWorld& world = p->world();
  RayQuery q;
  q.ignore = p->body();
  q.staticOnly = true;  // props that move (cones, crates) pass in front now and then
  auto clearTo = [&](Vec3 from, Vec3 to) {
    Vec3 d = to - from;
    float len = d.length();
    if (len < 1e-4f) return len;
    auto hit = world.sphereCast(from, to, kCameraRadius, q);
    return hit ? std::max(0.0f, hit->distance - 0.05f) : len;
  };
  Vec3 arm = at - pivot;
  float want = arm.length();
  if (want < 1e-4f) return at;
  Vec3 dir = arm / want;
  float clear = clearTo(pivot, at);
  if (clear < want - 1e-3f) {
    // Blocked: in at once, out no faster than the ease.
    if (boomLength_ < 0 || snap_ || clear < boomLength_)
      boomLength_ = clear;
    else
      boomLength_ = std::min(clear, boomLength_ + kEaseOut * dt);
  } else if (boomLength_ >= 0) {
    boomLength_ += kEaseOut * dt;
    if (boomLength_ >= want) boomLength_ = -1;  // all the way out: free to glide again
  }
  if (boomLength_ < 0) return at;
  float length = std::min(want, boomLength_);
  Vec3 out = pivot + dir * length;
  float tooClose = halfLength + 1.0f - length;
  if (tooClose > 0) {
    // Over the roof, as high as the space above allows.
    Vec3 up = out + Vec3{0, tooClose * 1.2f, 0};
    float room = clearTo(out, up);
    out = out + Vec3{0, room, 0};
  }
  return out;
}

void VehicleCamera::describe(ClassBuilder<VehicleCamera>& c) {
  c.field("target", &VehicleCamera::target);
  c.field("distance", &VehicleCamera::distance);
  c.field("height", &VehicleCamera::height);
  c.field("lookHeight", &VehicleCamera::lookHeight);
  c.field("positionLag", &VehicleCamera::positionLag);
  c.field("lookAhead", &VehicleCamera::lookAhead);
  c.field("orbitYaw", &VehicleCamera::orbitYaw);
  c.op("Snap", &VehicleCamera::Snap);
}
PF_REGISTER(VehicleCamera)

}  // namespace pf
