// A row of point marks (the children of this object) of which the first Value are shown.
// A value of 0 or less, or of the whole row or more, is stored but not drawn: the row keeps its
// last drawing, so it never shows every mark.
#pragma once

#include <vector>

#include "platform/engine/object.h"

class PointBar : public pf::Behaviour {
 public:
  int Value = 0;
  int EmptyValue = 0;  // hidden marks after the last redraw
  std::vector<pf::Ref<pf::SceneObject>> BarPoints;

  void setBarValue(int mValue);
  void addBars(int mValue);
  // Runs only while mValue is below EmptyValue.
  void subtractBars(int mValue);

  void onStart() override;
  static void describe(pf::ClassBuilder<PointBar>& c);
};
