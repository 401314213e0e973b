/*
 * Starts the disc in one of two ways. Without a positive radius, entry calls Rotate and opens no
 * visit; with one, entry opens a visit that onFrame polls.
 */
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
  visit_.enter(other);
}

void RotatingDiscCollider::onTriggerExit(pf::Collider& other) {
  if (zoneTagged(other, "Car")) visit_.leave();
}

void RotatingDiscCollider::onFrame() {
  // Checked first because startsNow uses up the visit's single start when it returns true.
  if (!rotatingDisc) return;
  PlatformShape disc;
  disc.radius = radius;
  if (visit_.startsNow(transform(), disc)) rotatingDisc->Rotate();
}

// Closes the visit, so none left open can start the disc after re-enabling.
void RotatingDiscCollider::onDisable() { visit_.leave(); }

void RotatingDiscCollider::describe(pf::ClassBuilder<RotatingDiscCollider>& c) {
  c.field("rotatingDisc", &RotatingDiscCollider::rotatingDisc);
  c.field("radius", &RotatingDiscCollider::radius);
}
PF_REGISTER(RotatingDiscCollider)
