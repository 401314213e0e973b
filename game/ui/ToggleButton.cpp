#include "game/ui/ToggleButton.h"

#include "platform/engine/registry_fields.h"
#include "platform/ui/controls.h"

void ToggleButton::ToggleImage() {
  if (toggleImages.empty()) return;  // nothing to show
  ++ToggleCount;
  // ">=" rather than "==": a start index authored past the end wraps instead of reading beyond it.
  if (ToggleCount >= int(toggleImages.size())) ToggleCount = 0;
  if (auto* img = get<pf::Image>()) img->setSprite(toggleImages[size_t(ToggleCount)]);
}

void ToggleButton::describe(pf::ClassBuilder<ToggleButton>& c) {
  c.field("toggleImages", &ToggleButton::toggleImages);
  c.field("ToggleCount", &ToggleButton::ToggleCount).atLeast(0);
  c.op("ToggleImage", &ToggleButton::ToggleImage);
}
PF_REGISTER(ToggleButton)
