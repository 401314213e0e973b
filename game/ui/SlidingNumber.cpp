/*
 * Counts a label's number towards a target, one countStep a frame, and takes itself off the object
 * once countStep returns false.
 */
#include "game/ui/SlidingNumber.h"

#include "platform/engine/engine.h"
#include "platform/engine/registry_fields.h"
#include "platform/ui/controls.h"
#include "game/ui/TextCountEffect.h"

void SlidingNumber::onCreate() {
  if (!numberText) numberText = get<pf::Text>();
}

void SlidingNumber::SetNumber(float value) {
  desiredNumber = value;
  // Counting restarts from the number on show, so a new target in mid-count causes no jump.
  initialNumber = currentNumber;
}

void SlidingNumber::AddToNumber(float value) {
  initialNumber = currentNumber;
  // With 40 on show and a target of 100, adding 50 heads from 40 to 150.
  desiredNumber += value;
}

void SlidingNumber::onFrame() {
  if (!TextCountEffect::countStep(currentNumber, initialNumber, desiredNumber, animationTime,
                                  pf::Engine::current().frameTime())) {
    // Returns straight after the removal, so no member is used past it.
    object().removeBehaviour(this);
    return;
  }
  if (numberText) numberText->text = TextCountEffect::formatWhole(currentNumber);
}

void SlidingNumber::describe(pf::ClassBuilder<SlidingNumber>& c) {
  c.field("animationTime", &SlidingNumber::animationTime);
  c.op("SetNumber", &SlidingNumber::SetNumber);
  c.op("AddToNumber", &SlidingNumber::AddToNumber);
}
PF_REGISTER(SlidingNumber)
