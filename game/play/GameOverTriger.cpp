#include "game/play/GameOverTriger.h"

#include "platform/engine/registry_fields.h"
#include "game/play/ContactHooks.h"
#include "game/play/GameManager.h"

void GameOverTriger::onTriggerEnter(pf::Collider& other) {
  if (pf::SceneObject* o = contactObject(other)) touchedBy(*o);
}

void GameOverTriger::touchedBy(pf::SceneObject& other) {
  if (other.tag() != "GameOver" || !gameManager) return;
  // Water zones carry their surface (the zone above it is a child of the water zone).
  const pf::SceneObject* zone = other.find("Surface") ? &other : other.parent();
  bool water = zone && zone->find("Surface");
  gameManager->failWith(water ? "You drove into the water" : "You left the level");
}

void GameOverTriger::describe(pf::ClassBuilder<GameOverTriger>& c) {
  c.field("gameManager", &GameOverTriger::gameManager);
}
PF_REGISTER(GameOverTriger)
