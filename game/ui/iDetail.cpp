/*
 * Draws a percentage according to detailType: bars are scaled through the animation shared with
 * iBar, point marks are switched on and off by setPointBar. Text can also be set directly through
 * Setvalue.
 */
#include "game/ui/iDetail.h"

#include <algorithm>

#include "platform/engine/registry_fields.h"
#include "platform/ui/controls.h"
#include "game/ui/iBar.h"

void iDetail::onCreate() {
  if (detailType != DetailType::PointBar) return;
  // The children replace any authored list, so the marks light up in child order.
  points.clear();
  for (auto& c : object().children()) points.push_back(c.get());
}

void iDetail::SetValue(float mValue) {
  float f = mValue / 100;
  bool text = false;
  switch (detailType) {
    case DetailType::SingleBarWithText:
      text = true;
      [[fallthrough]];
    case DetailType::SingleBar:
      // animationSpeed is passed as a duration in seconds, so a larger value makes the bar slower.
      iBar::animateBar(barOne.get(), f, animationSpeed);
      break;
    case DetailType::DoubbleBarWithText:
      text = true;
      [[fallthrough]];
    case DetailType::DoubbleBar:
      iBar::animateBar(barOne.get(), f, animationSpeed);
      // Both layers go to the same fraction, the second in twice the time: 3 s at the default 1.5.
      iBar::animateBar(barTwo.get(), f, 2 * animationSpeed);
      break;
    case DetailType::PointBar:
      setPointBar(mValue);
      break;
    case DetailType::OnlyText:
    case DetailType::PointBarWithText:
      break;
  }
  if (text && textMesh) textMesh->text = iBar::percentText(mValue);
}

void iDetail::Setvalue(const std::string& textValue) {
  if (textMesh) textMesh->text = textValue;
}

void iDetail::setPointBar(float mValue) {
  int n = iBar::roundHalfEven(mValue);
  // Clears every mark first, so a lower value than before leaves none lit from the last call.
  for (auto& p : points)
    if (p) p->setActive(false);
  if (n < 10) return;
  // Division drops the remainder: 47 lights 4 marks, and 100 with only 8 marks lights 8.
  int shown = std::min<int>(n / 10, int(points.size()));
  for (int i = 0; i < shown; ++i)
    if (points[i]) points[i]->setActive(true);
}

void iDetail::describe(pf::ClassBuilder<iDetail>& c) {
  c.field("detailType", &iDetail::detailType);
  c.field("barOne", &iDetail::barOne);
  c.field("barTwo", &iDetail::barTwo);
  c.field("textMesh", &iDetail::textMesh);
  c.field("points", &iDetail::points);
  c.field("animationSpeed", &iDetail::animationSpeed);
  c.op("SetValue", &iDetail::SetValue);
  c.op("Setvalue", &iDetail::Setvalue);
  c.op("setPointBar", &iDetail::setPointBar);
}
PF_REGISTER(iDetail)
