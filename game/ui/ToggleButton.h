// Cycles its own Image through a list of sprites, one step per press, wrapping to the first.
#pragma once

#include <string>
#include <vector>

#include "game/ui/ObjectLists.h"

class ToggleButton : public pf::Behaviour {
 public:
  std::vector<std::string> toggleImages;
  int ToggleCount = 0;  // the sprite shown; never negative (the scene loader refuses it)

  void ToggleImage();
  void setArrayTrue(const ObjectList& list) { setAllActive(list, true); }
  void setArrayFalse(const ObjectList& list) { setAllActive(list, false); }
  static void describe(pf::ClassBuilder<ToggleButton>& c);
};
