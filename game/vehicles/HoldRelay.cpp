/*
 * Compares the button's state with the stored one each frame and fires an event only when they
 * differ.
 */
#include "game/vehicles/HoldRelay.h"

#include "platform/engine/registry_fields.h"
#include "platform/ui/controls.h"

void HoldRelay::onFrame() {
  auto* b = get<pf::Button>();
  // A missing button counts as not pressed, so losing it mid-hold fires onRelease.
  bool now = b && b->pressed;
  if (now == held_) return;
  held_ = now;
  (now ? onPress : onRelease).fire();
}

void HoldRelay::onDisable() {
  if (!held_) return;
  held_ = false;
  onRelease.fire();
}

void HoldRelay::describe(pf::ClassBuilder<HoldRelay>& c) {
  c.field("onPress", &HoldRelay::onPress);
  c.field("onRelease", &HoldRelay::onRelease);
}
PF_REGISTER(HoldRelay)
