/*
 * Shows the first marks of a row built from the object's children, which the start hook collects
 * and hides; adding and subtracting both go through setBarValue.
 */
#include "game/ui/PointBar.h"

#include "platform/engine/registry_fields.h"

void PointBar::onStart() {
  // An authored list is dropped here: the children alone make the row, in their order.
  BarPoints.clear();
  for (auto& c : object().children()) {
    BarPoints.push_back(c.get());
    c->setActive(false);
  }
}

void PointBar::setBarValue(int mValue) {
  Value = mValue;
  int count = int(BarPoints.size());
  // With five marks, 1 to 4 are drawn; 0 and 5 change Value but leave EmptyValue as it was.
  if (mValue < 1 || mValue >= count) return;
  for (auto& p : BarPoints)
    if (p) p->setActive(false);
  for (int i = 0; i < mValue; ++i)
    if (BarPoints[i]) BarPoints[i]->setActive(true);
  EmptyValue = count - mValue;
}

void PointBar::addBars(int mValue) { setBarValue(Value + mValue); }

void PointBar::subtractBars(int mValue) {
  if (mValue < EmptyValue) setBarValue(Value - mValue);
}

void PointBar::describe(pf::ClassBuilder<PointBar>& c) {
  c.field("Value", &PointBar::Value);
  c.field("EmptyValue", &PointBar::EmptyValue);
  c.field("BarPoints", &PointBar::BarPoints);
  c.op("setBarValue", &PointBar::setBarValue);
  c.op("addBars", &PointBar::addBars);
  c.op("subtractBars", &PointBar::subtractBars);
}
PF_REGISTER(PointBar)
