// A red or green cue on a UI graphic (a go or stop button): it shows its authored colour, or
// safeColor while the colour-blind-safe palette is on. Switching the palette recolours it at once.
#pragma once

#include "platform/engine/object.h"
#include "platform/misc/math.h"

class PaletteColor : public pf::Behaviour {
 public:
  pf::Color safeColor{86.0f / 255, 180.0f / 255, 233.0f / 255, 1};

  void onCreate() override;
  void onEnable() override { apply(); }
  void onFrame() override { apply(); }
  void apply();
  static void describe(pf::ClassBuilder<PaletteColor>& c);

 private:
  pf::Color normal_;
  bool known_ = false;
};
