// Blinks the image on its own object while the object is active: shown for the first half of each
// period, hidden for the second. The blinking runs on scaled timed calls, so it stops while paused.
// IndicatorOn while already blinking adds a second pair of calls; IndicatorOff cancels them all and
// leaves the image as it is at that moment.
#pragma once

#include "platform/engine/object.h"

class IndicatorOnOffSprite : public pf::Behaviour {
 public:
  float time = 1;  // blink period, seconds (not authored)

  void IndicatorOn();
  void IndicatorOff();
  void ShowImage();
  void HideImage();

  void onEnable() override { IndicatorOn(); }
  void onDisable() override { cancelCalls(); }
  static void describe(pf::ClassBuilder<IndicatorOnOffSprite>& c);
};
