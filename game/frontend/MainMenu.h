// The main-menu panel.
#pragma once

#include "platform/engine/engine.h"

class SelectionManager;

class MainMenu : public pf::Behaviour {
 public:
  pf::Ref<SelectionManager> selectionManager;
  pf::Ref<pf::SceneObject> loading;

  void onFrame() override;
  void Next();
  // Empty, but describe registers Back, MoreApps and RateUs as ops, so all three must stay
  // declared.
  void Back() {}
  void MoreApps() {}
  void RateUs() {}
  static void describe(pf::ClassBuilder<MainMenu>& c);
};
