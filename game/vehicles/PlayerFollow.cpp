/*
 * Stores the manager's vehicle at start and copies its x and z each frame. A vehicle given to the
 * manager later is not picked up.
 */
#include "game/vehicles/PlayerFollow.h"

#include "platform/engine/registry_fields.h"
#include "game/play/GameManager.h"

void PlayerFollow::onStart() {
  if (GameManagerScript) player = GameManagerScript->vehicle;
}

void PlayerFollow::onFrame() {
  if (!player) return;
  pf::Vec3 p = player->transform().position();
  transform().setPosition({p.x, transform().position().y, p.z});
}

void PlayerFollow::describe(pf::ClassBuilder<PlayerFollow>& c) {
  c.field("GameManagerScript", &PlayerFollow::GameManagerScript);
}
PF_REGISTER(PlayerFollow)
