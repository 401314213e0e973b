// Blinks the image on its own object: fully opaque and fully transparent in turn, every half second
// of scaled time (a paused game holds it). An image authored at an opacity in between is left as
// it is. blinkType and blinkSpeed are carried for the scene data; the period is fixed.
#pragma once

#include "platform/engine/object.h"
#include "platform/engine/sequence.h"

namespace pf {
class Image;
}

class iBlink : public pf::Behaviour {
 public:
  enum class BlinkType { Simple = 0, WithSound = 1 };

  BlinkType blinkType = BlinkType::Simple;
  float blinkSpeed = 0;
  pf::Ref<pf::Image> image;  // found at start

  static constexpr double kHalfPeriod = 0.5;

  void StartBlinking();
  void StopBlinking() { stopSequences(); }

  void onStart() override;
  static void describe(pf::ClassBuilder<iBlink>& c);

 private:
  pf::Sequence Blink();
};
