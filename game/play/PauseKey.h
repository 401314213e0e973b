// Escape (or the pause binding, or the pad's Start) in a level: pauses the game, and a second
// press resumes it. Nothing happens once the level has ended (the results are up), while the
// level is loading, or while something other than the pause panel is over the level.
#pragma once

#include "platform/engine/engine.h"

class PauseKey : public pf::Behaviour {
 public:
  void onFrame() override;
  static void describe(pf::ClassBuilder<PauseKey>&) {}

 private:
  bool pauseOnTop() const;
};
