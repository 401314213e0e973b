// The splash scene's loader: loads a scene in the background behind a progress bar.
#pragma once

#include <string>

#include "platform/engine/engine.h"
#include "platform/ui/controls.h"

class LevelLoader : public pf::Behaviour {
 public:
  pf::Ref<pf::SceneObject> loading;
  pf::Ref<pf::Slider> slider;
  float progressValue = 0;

  void LoadLevel(const std::string& SceneName);
  // The bar's value for a reported background progress (0..0.9 while loading).
  static float shownProgress(float reported);
  static void describe(pf::ClassBuilder<LevelLoader>& c);

 private:
  pf::Sequence LoadAsynchronously(std::string SceneName);
};
