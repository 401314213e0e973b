#include "game/play/GameOverTriger.h"

#include "platform/engine/registry_fields.h"
#include "game/play/ContactHooks.h"
#include "game/play/GameManager.h"

void GameOverTriger::onTriggerEnter(pf::Collider& other) {
  if (pf::SceneObject* o = contactObject(other)) touchedBy(*o);
}

void GameOverTriger::touchedBy(pf::SceneObject& other) {
  if (other.tag() == "GameOver" && gameManager) gameManager->gameOver = true;
}

void GameOverTriger::describe(pf::ClassBuilder<GameOverTriger>& c) {
  c.field("gameManager", &GameOverTriger::gameManager);
}
PF_REGISTER(GameOverTriger)
