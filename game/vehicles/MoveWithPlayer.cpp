/*
 * Copies the position of the manager's vehicle onto this object in the late frame step; without a
 * manager or vehicle the object stays put.
 */
#include "game/vehicles/MoveWithPlayer.h"

#include "platform/engine/registry_fields.h"
#include "game/play/GameManager.h"

void MoveWithPlayer::onLateFrame() {
  if (gameManager && gameManager->vehicle)
    transform().setPosition(gameManager->vehicle->transform().position());
}

void MoveWithPlayer::describe(pf::ClassBuilder<MoveWithPlayer>& c) {
  c.field("gameManager", &MoveWithPlayer::gameManager);
}
PF_REGISTER(MoveWithPlayer)
