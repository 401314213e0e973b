// The results dialogue of the play scene (filled in by its own change).
#pragma once

#include "platform/engine/engine.h"
#include "play/LevelManager.h"

class LevelCompleteDialogue : public pf::Behaviour {
 public:
  void ShowDialogue(LevelManager* levelManager) { (void)levelManager; }
  static void describe(pf::ClassBuilder<LevelCompleteDialogue>& c);
};
