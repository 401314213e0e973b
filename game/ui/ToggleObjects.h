// A set of objects of which exactly one shows (ToggleOn) or exactly one hides (ToggleOff). The
// object given need not be in the set: ToggleOn with an outsider hides the whole set.
#pragma once

#include "game/ui/ObjectLists.h"

class ToggleObjects : public pf::Behaviour {
 public:
  ObjectList Objects;

  void ToggleOn(pf::SceneObject* mObject);
  void ToggleOff(pf::SceneObject* mObject);
  void setArrayTrue(const ObjectList& list) { setAllActive(list, true); }
  void setArrayFalse(const ObjectList& list) { setAllActive(list, false); }
  static void describe(pf::ClassBuilder<ToggleObjects>& c);
};
