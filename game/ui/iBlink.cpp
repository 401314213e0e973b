/*
 * Flips the image's alpha between 0 and 1 in an endless sequence, started by onStart or
 * StartBlinking.
 */
#include "game/ui/iBlink.h"

#include "platform/engine/registry_fields.h"
#include "platform/ui/controls.h"

void iBlink::onStart() {
  image = get<pf::Image>();
  StartBlinking();
}

void iBlink::StartBlinking() {
  // Without this a second call would leave two loops flipping the same alpha.
  stopSequences();
  startSequence(Blink());
}

pf::Sequence iBlink::Blink() {
  for (;;) {
    if (pf::Image* img = image.get()) {
      pf::Color c = img->color;
      if (c.a == 0)
        img->color = {c.r, c.g, c.b, 1};
      else if (c.a == 1)
        img->color = {c.r, c.g, c.b, 0};
    }
    // Waits even when there is no image; otherwise the loop would spin without ever yielding.
    co_await pf::seconds(kHalfPeriod);
  }
}

void iBlink::describe(pf::ClassBuilder<iBlink>& c) {
  c.field("blinkType", &iBlink::blinkType);
  c.field("blinkSpeed", &iBlink::blinkSpeed);
  c.op("StartBlinking", &iBlink::StartBlinking);
  c.op("StopBlinking", &iBlink::StopBlinking);
}
PF_REGISTER(iBlink)
