// A plain page flipper: shows one child of PageParent at a time, with left and right arrows bound
// in the scene data. It knows nothing of levels.
#pragma once

#include <vector>

#include "platform/engine/engine.h"

class LevelSelection;

class PageScript : public pf::Behaviour {
 public:
  pf::Ref<LevelSelection> LevelSelectionScript;  // kept for the scene data; not used
  pf::Ref<pf::SceneObject> leftButton;
  pf::Ref<pf::SceneObject> rightButton;
  pf::Ref<pf::SceneObject> PageParent;
  std::vector<pf::Ref<pf::SceneObject>> Pages;
  int selectedPage = 0;

  void onStart() override;
  void SetFirst();
  void setLeftRightButtons(int number, int min, int max);
  void LeftArrowButton();
  void RightArrowButton();
  static void describe(pf::ClassBuilder<PageScript>& c);

 private:
  void showOnly(int index);
};
