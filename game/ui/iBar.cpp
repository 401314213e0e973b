#include "game/ui/iBar.h"

#include <charconv>
#include <cmath>

#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"
#include "platform/ui/controls.h"
#include "game/ui/ScaleTween.h"

std::string iBar::percentText(float v) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr) + " %";
}

int iBar::roundHalfEven(float v) {
  float r = std::round(v);  // halves away from zero
  if (std::fabs(v - std::trunc(v)) == 0.5f) r = 2.0f * std::round(v / 2.0f);
  return int(r);
}

void iBar::animateBar(pf::SceneObject* obj, float fraction, float seconds) {
  if (obj) pf::ScaleTween::scaleTo(*obj, {fraction, 1, 1}, seconds);
}

// Values above 100 are dropped; so is NaN, for which "at most 100" does not hold either.
void iBar::CurrentValue(float v) {
  if (!(v <= 100)) return;
  currentValue = v;
  UpDateUI();
}

void iBar::MaxValue(float v) {
  if (!(v <= 100)) return;
  maxValue = v;
  UpDateUI();
}

void iBar::UpDateUI() {
  float f = currentValue / 100;
  bool text = false;
  switch (Bars) {
    case BarType::SingleWithText:
      text = true;
      [[fallthrough]];
    case BarType::Single:
      animateBar(currentBar.get(), f, BarSpeed);
      break;
    case BarType::DoubbleWithText:
      text = true;
      [[fallthrough]];
    case BarType::Doubble:
      // The current layer lags behind the maximum layer and arrives later.
      animateBar(maxBar.get(), maxValue / 100, BarSpeed);
      animateBar(currentBar.get(), f, 2 * BarSpeed);
      break;
    case BarType::Text:
      text = true;
      break;
    case BarType::PointBar:
      break;
    case BarType::ImageFiller:
      if (currentBar)
        if (auto* img = currentBar->get<pf::Image>()) img->fillAmount = f;
      break;
    case BarType::Slider:
      if (currentBar)
        if (auto* s = currentBar->get<pf::Slider>()) s->setValue(f);
      break;
  }
  if (text && barPercentageText) barPercentageText->text = percentText(currentValue);
}

// An immediate scale; a bar animation already running on the object goes on (and has the last
// word when it ends). NaN is dropped rather than written into the bar's scale.
void iBar::setValue(float mValue) {
  if (!currentBar || std::isnan(mValue)) return;
  pf::Vec3 s = currentBar->transform().localScale();
  currentBar->transform().setLocalScale({mValue / 100, s.y, s.z});
}

void iBar::setPointBar(float mValue) {
  pf::Log::info("Points = " + std::to_string(roundHalfEven(mValue) / 10));
}

void iBar::describe(pf::ClassBuilder<iBar>& c) {
  c.field("Bars", &iBar::Bars);
  c.field("currentBar", &iBar::currentBar);
  c.field("maxBar", &iBar::maxBar);
  c.field("barPercentageText", &iBar::barPercentageText);
  c.field("BarSpeed", &iBar::BarSpeed);
  c.field("currentValue", &iBar::currentValue);
  c.field("maxValue", &iBar::maxValue);
  c.op("CurrentValue", &iBar::setCurrentValue);
  c.op("MaxValue", &iBar::setMaxValue);
  c.op("UpDateUI", &iBar::UpDateUI);
  c.op("setValue", &iBar::setValue);
  c.op("setPointBar", &iBar::setPointBar);
}
PF_REGISTER(iBar)
