/*
 * Each setter records its state and puts the matching sprite on the object's Image. Without an
 * Image the state still changes, so it can be read either way.
 */
#include "game/ui/iButton.h"

#include "platform/engine/registry_fields.h"
#include "platform/ui/controls.h"

void iButton::SetOnState() {
  state = "On";
  if (auto* img = get<pf::Image>()) img->setSprite(OnImage);
}

void iButton::SetOffState() {
  state = "Off";
  if (auto* img = get<pf::Image>()) img->setSprite(OffImage);
}

void iButton::describe(pf::ClassBuilder<iButton>& c) {
  c.field("OnImage", &iButton::OnImage);
  c.field("OffImage", &iButton::OffImage);
  c.field("state", &iButton::state);
  c.op("SetOnState", &iButton::SetOnState);
  c.op("SetOffState", &iButton::SetOffState);
}
PF_REGISTER(iButton)
