#include "game/vehicles/RotatingDiscCollider.h"

#include "platform/engine/registry_fields.h"
#include "platform/vehicle/vehicle_controller.h"
#include "game/vehicles/OnPlatform.h"
#include "game/vehicles/RotatingDisc.h"
#include "game/vehicles/SwitchZone.h"

void RotatingDiscCollider::onTriggerEnter(pf::Collider& other) {
  if (!zoneTagged(other, "Car")) return;
  if (radius <= 0) {
    if (rotatingDisc) rotatingDisc->Rotate();
    return;
  }
  car_ = vehicleOf(other);
}

void RotatingDiscCollider::onTriggerExit(pf::Collider& other) {
  if (!zoneTagged(other, "Car")) return;
  car_ = nullptr;
  started_ = false;
}

void RotatingDiscCollider::onFrame() {
  pf::VehicleController* car = car_.get();
  if (!car || started_ || !rotatingDisc) return;
  PlatformShape disc;
  disc.radius = radius;
  if (standsOn(*car, transform(), disc)) {
    started_ = true;
    rotatingDisc->Rotate();
  }
}

void RotatingDiscCollider::onDisable() {
  car_ = nullptr;
  started_ = false;
}

void RotatingDiscCollider::describe(pf::ClassBuilder<RotatingDiscCollider>& c) {
  c.field("rotatingDisc", &RotatingDiscCollider::rotatingDisc);
  c.field("radius", &RotatingDiscCollider::radius);
}
PF_REGISTER(RotatingDiscCollider)
