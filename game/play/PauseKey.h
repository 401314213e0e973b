// Escape in a level: pauses the game, and a second press resumes it. Nothing happens once the level
// has ended (the results are up) or while the level is loading.
#pragma once

#include "platform/engine/engine.h"

class PauseKey : public pf::Behaviour {
 public:
  void onFrame() override;
  static void describe(pf::ClassBuilder<PauseKey>&) {}
};
