// The sky of one level: while the level is on, its sky material (a night sky for the night streets,
// say) stands in for the play scene's day sky, and its weather (the rain or snow object under it)
// falls. The player's weather choice ("Weather", the mode panel) wins over both: once one is
// stored, the level looks as the player chose, unless the level is built around its sky
// (forPlay: the lamps of a night level are the point), which then holds over the choice. A chosen
// night still wins over a level's day-time sky.
#pragma once

#include "platform/engine/engine.h"

class LevelSky : public pf::Behaviour {
 public:
  bool forPlay = false;

  // Whether this level's own sky and weather show, given what is stored now.
  bool shows() const;
  void onEnable() override;
  void onDisable() override;
  void onStart() override { onEnable(); }  // the first enable may come while the scene still loads
  static void describe(pf::ClassBuilder<LevelSky>& c);
};
