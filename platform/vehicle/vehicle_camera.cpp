#include "platform/vehicle/vehicle_camera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/registry_fields.h"
#include "platform/vehicle/key_bindings.h"
#include "platform/vehicle/vehicle_controller.h"

namespace pf {

void VehicleCamera::setTarget(VehicleController* v) { target = v; }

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

  Vec3 wanted, look;
  bool rigid = false;
  switch (view_) {
    case VehicleView::Chase:
      wanted = pos - fwd * distance + Vec3{0, height, 0};
      look = pos + Vec3{0, lookHeight, 0} + velocity * lookAhead;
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
  snap_ = false;
  transform().setPosition(next);
  Vec3 dir = look - next;
  if (dir.lengthSq() > 1e-6f) transform().setRotation(Quat::lookRotation(dir));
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
