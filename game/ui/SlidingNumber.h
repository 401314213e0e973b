// A slower one-shot counter (about 0.67 s a count) with a relative form that adds to the target.
// Removes itself once it has arrived.
#pragma once

#include "platform/engine/object.h"

namespace pf {
class Text;
}

class SlidingNumber : public pf::Behaviour {
 public:
  pf::Ref<pf::Text> numberText;  // the label on this object, found at creation
  float desiredNumber = 0;
  float initialNumber = 0;
  float currentNumber = 0;
  float animationTime = 1.5f;

  void SetNumber(float value);
  // Adds to the previous target, not to the number on show.
  void AddToNumber(float value);

  void onCreate() override;
  void onFrame() override;
  static void describe(pf::ClassBuilder<SlidingNumber>& c);
};
