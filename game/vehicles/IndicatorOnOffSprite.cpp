/*
 * Blinks an image with two repeating calls of equal period, the hiding one starting half a period
 * later: with time 1, it shows at 0 and 1 s and hides at 0.5 and 1.5 s.
 */
#include "game/vehicles/IndicatorOnOffSprite.h"

#include "platform/engine/registry_fields.h"
#include "platform/ui/controls.h"

void IndicatorOnOffSprite::IndicatorOn() {
  callRepeating("ShowImage", 0, time);
  callRepeating("HideImage", time * 0.5f, time);
}

void IndicatorOnOffSprite::IndicatorOff() { cancelCalls(); }

void IndicatorOnOffSprite::ShowImage() {
  if (auto* image = get<pf::Image>()) image->setEnabled(true);
}

void IndicatorOnOffSprite::HideImage() {
  // Disables the image alone: deactivating the whole object would run onDisable and cancel the
  // blinking.
  if (auto* image = get<pf::Image>()) image->setEnabled(false);
}

void IndicatorOnOffSprite::describe(pf::ClassBuilder<IndicatorOnOffSprite>& c) {
  c.op("IndicatorOn", &IndicatorOnOffSprite::IndicatorOn);
  c.op("IndicatorOff", &IndicatorOnOffSprite::IndicatorOff);
  c.op("ShowImage", &IndicatorOnOffSprite::ShowImage);
  c.op("HideImage", &IndicatorOnOffSprite::HideImage);
}
PF_REGISTER(IndicatorOnOffSprite)
