// The level grid panel. For now: a row of level buttons; unlocked ones store "Level" and start
// play.
#pragma once

#include "platform/engine/engine.h"

class SelectionManager;

class LevelSelection : public pf::Behaviour {
 public:
  pf::Ref<SelectionManager> selectionManager;
  pf::Ref<pf::SceneObject> levelButtons;  // children in level order, each with a Button

  void onEnable() override;
  void SelectLevel(int level);
  void Back();
  static void describe(pf::ClassBuilder<LevelSelection>& c);
};
