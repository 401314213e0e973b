// The difficulty and weather panel. For now it only leads back to the main menu.
#pragma once

#include "platform/engine/engine.h"

class SelectionManager;

class ModeSelection : public pf::Behaviour {
 public:
  pf::Ref<SelectionManager> selectionManager;
  void Back();
  static void describe(pf::ClassBuilder<ModeSelection>& c);
};
