/*
 * Keeps state, picture and lever in step by changing all three in changeGear, which both the click
 * and the delayed calls at start go through.
 */
#include "game/vehicles/GearButton.h"

#include "platform/engine/registry_fields.h"

void GearButton::onStart() {
  // Two flips leave state as it was but bring the picture and lever into line with it.
  callLater("changeGear", 0.3f);
  callLater("changeGear", 0.3f);
  if (auto* b = get<pf::Button>()) {
    pf::Ref<GearButton> self(this);
    b->onClick.addListener(
        [self] {
          if (GearButton* g = self.get()) g->changeGear();
        },
        this, "changeGear");
  }
}

void GearButton::changeGear() {
  pf::Image* image = get<pf::Image>();
  // state still holds the gear being left, so true here means going into reverse.
  if (state) {
    if (image) image->sprite = reverseImage;
    if (gearScrollBar) gearScrollBar->setValue(1);
    state = false;
  } else {
    if (image) image->sprite = driveImage;
    if (gearScrollBar) gearScrollBar->setValue(0);
    state = true;
  }
}

void GearButton::describe(pf::ClassBuilder<GearButton>& c) {
  c.field("driveImage", &GearButton::driveImage);
  c.field("reverseImage", &GearButton::reverseImage);
  c.field("gearScrollBar", &GearButton::gearScrollBar);
  c.field("state", &GearButton::state);
  c.op("changeGear", &GearButton::changeGear);
}
PF_REGISTER(GearButton)
