// Cycles through a list of objects, showing one at a time and wrapping to the first.
#pragma once

#include "game/ui/ObjectLists.h"

class ChangeObjects : public pf::Behaviour {
 public:
  ObjectList Objects;
  int selectedObject = 0;  // never negative (the scene loader refuses it)

  void ChangeObject();
  void setArrayFalse(const ObjectList& list) { setAllActive(list, false); }
  static void describe(pf::ClassBuilder<ChangeObjects>& c);
};
