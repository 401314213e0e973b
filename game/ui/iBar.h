// A bar meter for a percentage (0..100), drawn in one of eight ways chosen per meter. It only
// draws when told: writing CurrentValue or MaxValue, or UpDateUI().
#pragma once

#include <string>

#include "platform/engine/object.h"

namespace pf {
class Text;
}

class iBar : public pf::Behaviour {
 public:
  enum class BarType {
    Single = 0,
    Doubble = 1,
    SingleWithText = 2,
    DoubbleWithText = 3,
    Text = 4,
    PointBar = 5,
    ImageFiller = 6,
    Slider = 7,
  };

  BarType Bars = BarType::Single;
  pf::Ref<pf::SceneObject> currentBar;
  pf::Ref<pf::SceneObject> maxBar;
  pf::Ref<pf::Text> barPercentageText;
  float BarSpeed = 1;
  float currentValue = 0;
  float maxValue = 0;

  // Values above 100 are ignored whole (no change, no redraw); negative ones are taken.
  float CurrentValue() const { return currentValue; }
  void CurrentValue(float v);
  float MaxValue() const { return maxValue; }
  void MaxValue(float v);

  void UpDateUI();
  // Sets currentBar's x scale to mValue / 100 at once, whatever the kind; currentValue is kept.
  void setValue(float mValue);
  // Only logs "Points = <round(mValue) / 10>".
  void setPointBar(float mValue);

  // Shared by the meters: v in its shortest decimal form and " %" (45 -> "45 %", 45.5 -> "45.5 %").
  static std::string percentText(float v);
  // Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
  static int roundHalfEven(float v);
  // The meters' bar animation: obj's local scale to (fraction, 1, 1) over the given seconds.
  static void animateBar(pf::SceneObject* obj, float fraction, float seconds);

  static void describe(pf::ClassBuilder<iBar>& c);

 private:
  void setCurrentValue(float v) { CurrentValue(v); }
  void setMaxValue(float v) { MaxValue(v); }
};
