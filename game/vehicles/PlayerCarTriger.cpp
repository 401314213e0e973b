/*
 * Reports the player's car entering and leaving the zone to the moveable car, which shows or hides
 * the switch button, and repaints the border to match. No state is kept between events, and a
 * missing car or border skips just its own step.
 */
#include "game/vehicles/PlayerCarTriger.h"

#include "platform/engine/registry_fields.h"
#include "game/play/Paint.h"
#include "game/vehicles/MoveableCar.h"
#include "game/vehicles/SwitchZone.h"

void PlayerCarTriger::onTriggerEnter(pf::Collider& other) {
  if (!zoneTagged(other, "Car")) return;
  if (moveableCar) moveableCar->PlayerCarInRange();
  if (parkingBorder) paintRenderers(*parkingBorder, kZoneOccupied);
}

void PlayerCarTriger::onTriggerExit(pf::Collider& other) {
  if (!zoneTagged(other, "Car")) return;
  if (moveableCar) moveableCar->PlayerCarNotInRange();
  if (parkingBorder) paintRenderers(*parkingBorder, kZoneFree);
}

void PlayerCarTriger::describe(pf::ClassBuilder<PlayerCarTriger>& c) {
  c.field("moveableCar", &PlayerCarTriger::moveableCar);
  c.field("parkingBorder", &PlayerCarTriger::parkingBorder);
}
PF_REGISTER(PlayerCarTriger)
