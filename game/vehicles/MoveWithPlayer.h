// Puts its object on the player's vehicle after every frame, reading the vehicle anew each time.
#pragma once

#include "platform/engine/object.h"

class GameManager;

class MoveWithPlayer : public pf::Behaviour {
 public:
  pf::Ref<GameManager> gameManager;
  void onLateFrame() override;
  static void describe(pf::ClassBuilder<MoveWithPlayer>& c);
};
