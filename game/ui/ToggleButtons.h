// A set of buttons of which the pressed one hides: every other button of the set shows.
#pragma once

#include "game/ui/ObjectLists.h"

class ToggleButtons : public pf::Behaviour {
 public:
  ObjectList Buttons;

  void Toggle(pf::SceneObject* Button);
  void setArrayTrue(const ObjectList& list) { setAllActive(list, true); }
  void setArrayFalse(const ObjectList& list) { setAllActive(list, false); }
  static void describe(pf::ClassBuilder<ToggleButtons>& c);
};
