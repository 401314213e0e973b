// The sky of one level: when the level is switched on, its sky material (a night sky for the night
// streets, say) becomes the scene's sky. Levels without one keep the play scene's day sky.
#pragma once

#include "platform/engine/engine.h"

class LevelSky : public pf::Behaviour {
 public:
  void onEnable() override;
  void onStart() override { onEnable(); }  // the first enable may come while the scene still loads
  static void describe(pf::ClassBuilder<LevelSky>&) {}
};
