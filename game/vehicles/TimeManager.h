// Slow motion: DoSlowMotion drops the global time scale at once; every frame the scale climbs back
// towards 1 by real time, reaching it SlowDownLength real seconds after a drop from 0.
//
// The physics step follows the scale (so slowed physics stays smooth) and is back to its normal
// length once the scale is 1 again; a paused game (the play controller's gamePause) is left
// paused; a length of 0 or less recovers at once.
#pragma once

#include "platform/engine/object.h"

class GameManager;

class TimeManager : public pf::Behaviour {
 public:
  float SlowDownFactor = 0.05f;
  float SlowDownLength = 2;  // real seconds from scale 0 to 1

  void DoSlowMotion();
  void onStart() override;
  void onFrame() override;
  void onDisable() override;
  static void describe(pf::ClassBuilder<TimeManager>& c);

  // The physics step in force before the first slow motion of the run, or 0 before it.
  static float normalStep() { return normalStep_; }

 private:
  pf::Ref<GameManager> gameManager_;
  static inline float normalStep_ = 0;
};
