// The finish line: a trigger that completes the level when the vehicle's "Player" collider
// crosses it, hiding that collider's parent object.
#pragma once

#include "platform/engine/engine.h"

class GameManager;

class FinishLine : public pf::Behaviour {
 public:
  pf::Ref<GameManager> gameManager;

  void onTriggerEnter(pf::Collider& other) override;
  void touchedBy(pf::SceneObject& other);
  static void describe(pf::ClassBuilder<FinishLine>& c);
};
