// The sky of one level: while the level is on, its sky material (a night sky for the night streets,
// say) stands in for the play scene's day sky. A sky the player chose in the mode panel (night)
// still wins over it; levels without one keep the scene's sky.
#pragma once

#include "platform/engine/engine.h"

class LevelSky : public pf::Behaviour {
 public:
  void onEnable() override;
  void onDisable() override;
  void onStart() override { onEnable(); }  // the first enable may come while the scene still loads
  static void describe(pf::ClassBuilder<LevelSky>&) {}
};
