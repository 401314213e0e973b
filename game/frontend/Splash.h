// The first scene: after a short pause it hands over to the front end.
#pragma once

#include "game/frontend/LevelLoader.h"

class Splash : public pf::Behaviour {
 public:
  pf::Ref<LevelLoader> levelLoader;
  void onStart() override { callLater("LoadSelection", 0.3f); }
  void LoadSelection() {
    if (levelLoader) levelLoader->LoadLevel("Selection");
  }
  static void describe(pf::ClassBuilder<Splash>& c);
};
