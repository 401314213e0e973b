// Fails the level when it meets a zone tagged "GameOver" (water, off the map).
#pragma once

#include "platform/engine/engine.h"

class GameManager;

class GameOverTriger : public pf::Behaviour {
 public:
  pf::Ref<GameManager> gameManager;

  void onTriggerEnter(pf::Collider& other) override;
  void touchedBy(pf::SceneObject& other);
  static void describe(pf::ClassBuilder<GameOverTriger>& c);
};
