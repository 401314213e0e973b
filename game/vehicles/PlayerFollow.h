// Keeps its object over the player's vehicle (taken once, at start) at the object's own height.
#pragma once

#include "platform/engine/object.h"

class GameManager;

class PlayerFollow : public pf::Behaviour {
 public:
  pf::Ref<GameManager> GameManagerScript;
  pf::Ref<pf::SceneObject> player;
  void onStart() override;
  void onFrame() override;
  static void describe(pf::ClassBuilder<PlayerFollow>& c);
};
