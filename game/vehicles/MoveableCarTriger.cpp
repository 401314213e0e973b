/*
 * Turns the tagged vehicle's entry and exit into range calls on the moveable car, which offer or
 * withdraw the switch back, and repaints the border to match. The car and the border are each
 * optional, so a zone lacking one still does the other's part. Colliders without the tag are
 * ignored.
 */
#include "game/vehicles/MoveableCarTriger.h"

#include "platform/engine/registry_fields.h"
#include "game/play/Paint.h"
#include "game/vehicles/MoveableCar.h"
#include "game/vehicles/SwitchZone.h"

void MoveableCarTriger::onTriggerEnter(pf::Collider& other) {
  if (!zoneTagged(other, "Moveable Car")) return;
  if (moveableCar) moveableCar->MoveableCarInRange();
  if (parkingBorder) paintRenderers(*parkingBorder, kZoneOccupied);
}

void MoveableCarTriger::onTriggerExit(pf::Collider& other) {
  if (!zoneTagged(other, "Moveable Car")) return;
  if (moveableCar) moveableCar->MoveableCarNotInRange();
  if (parkingBorder) paintRenderers(*parkingBorder, kZoneFree);
}

void MoveableCarTriger::describe(pf::ClassBuilder<MoveableCarTriger>& c) {
  c.field("moveableCar", &MoveableCarTriger::moveableCar);
  c.field("parkingBorder", &MoveableCarTriger::parkingBorder);
}
PF_REGISTER(MoveableCarTriger)
