// The splash scene's loader: loads a scene in the background behind a progress bar. The bar shows
// how much of the scene is built; once it is all built the bar stands full for `fullFor` seconds
// (real time) before the new scene replaces this one, so the player sees it reach the end.
#pragma once

#include <string>

#include "platform/engine/engine.h"
#include "platform/ui/controls.h"

class LevelLoader : public pf::Behaviour {
 public:
  pf::Ref<pf::SceneObject> loading;
  pf::Ref<pf::Slider> slider;
  float progressValue = 0;
  float fullFor = 0.2f;

  void LoadLevel(const std::string& SceneName);
  // The bar's value for a reported background progress (0..0.9 while loading).
  static float shownProgress(float reported);
  void onDisable() override;
  static void describe(pf::ClassBuilder<LevelLoader>& c);

 private:
  std::shared_ptr<pf::SceneLoad> op_;
  pf::Sequence LoadAsynchronously(std::string SceneName);
};
