#include "game/vehicles/RotatingDiscCollider.h"

#include "platform/engine/registry_fields.h"
#include "game/vehicles/RotatingDisc.h"
#include "game/vehicles/SwitchZone.h"

void RotatingDiscCollider::onTriggerEnter(pf::Collider& other) {
  if (zoneTagged(other, "Car") && rotatingDisc) rotatingDisc->Rotate();
}

void RotatingDiscCollider::describe(pf::ClassBuilder<RotatingDiscCollider>& c) {
  c.field("rotatingDisc", &RotatingDiscCollider::rotatingDisc);
}
PF_REGISTER(RotatingDiscCollider)
