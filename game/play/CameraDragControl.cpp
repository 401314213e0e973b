/*
 * Steers the vehicle camera's orbitYaw, where 0 is the view from behind. Pointer events and holdAt
 * set dragging_ and holding_, and onLateFrame eases the angle back to 0 only when neither applies.
 * A drag ends a hold for good, while a hold otherwise lasts until the vehicle moves.
 */
#include "game/play/CameraDragControl.h"

#include <cmath>

#include "platform/engine/registry_fields.h"
#include "platform/ui/controls.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"

void CameraDragControl::holdAt(float yaw) {
  if (!vehicleCamera) vehicleCamera = pf::Engine::current().findObjectOfType<pf::VehicleCamera>();
  if (!vehicleCamera) return;
  // Wrapped to -180..180 so the view later returns the short way round: 270 becomes -90.
  vehicleCamera->orbitYaw = std::remainder(yaw, 360.0f);
  vehicleCamera->Snap();
  holding_ = true;
}

void CameraDragControl::onCreate() {
  pf::PointerEvents* events = get<pf::PointerEvents>();
  if (!events) events = object().addBehaviour<pf::PointerEvents>();
  // The handlers capture a checked reference, not a bare this, and do nothing once it is empty.
  pf::Ref<CameraDragControl> self(this);
  events->add(pf::PointerEvents::Kind::BeginDrag, [self](pf::PointerData&) {
    if (self) self->dragging_ = true, self->holding_ = false;
  });
  events->add(pf::PointerEvents::Kind::Drag, [self](pf::PointerData& d) {
    if (!self || !self->vehicleCamera) return;
    float& yaw = self->vehicleCamera->orbitYaw;
    yaw = std::remainder(yaw + d.delta.x * self->dragSpeed, 360.0f);
  });
  events->add(pf::PointerEvents::Kind::EndDrag, [self](pf::PointerData&) {
    if (self) self->dragging_ = false;
  });
}

// Switching the control off in mid-drag could lose the EndDrag event, and a dragging_ left true
// would block the easing.
void CameraDragControl::onDisable() { dragging_ = false; }

// Real time: the view settles behind the car at the same pace whatever the game's time scale.
void CameraDragControl::onLateFrame() {
  // The HUD is authored apart from the cameras: without a named camera, the scene's own.
  if (!vehicleCamera) vehicleCamera = pf::Engine::current().findObjectOfType<pf::VehicleCamera>();
  if (dragging_ || !vehicleCamera) return;
  if (holding_) {
    const pf::VehicleController* v = vehicleCamera->target.get();
    if (v && v->speedKmh() < 1.0f) return;
    holding_ = false;
  }
  float& yaw = vehicleCamera->orbitYaw;
  float dt = pf::Engine::current().realFrameTime();
  // Exponential decay gives the same result at any frame rate: at 2.5 per second, 90 degrees
  // shrink to about 7.4 after one second.
  yaw *= std::exp(-returnSpeed * dt);
  // Decay alone only approaches 0, so the last fraction is cut off.
  if (std::fabs(yaw) < 0.05f) yaw = 0;
}

void CameraDragControl::describe(pf::ClassBuilder<CameraDragControl>& c) {
  c.field("vehicleCamera", &CameraDragControl::vehicleCamera);
  c.field("dragSpeed", &CameraDragControl::dragSpeed);
  c.field("returnSpeed", &CameraDragControl::returnSpeed);
}
PF_REGISTER(CameraDragControl)
