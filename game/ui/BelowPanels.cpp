#include "game/ui/BelowPanels.h"

#include "platform/engine/engine.h"
#include "platform/engine/registry_fields.h"
#include "platform/ui/controls.h"

void BelowPanels::onLateFrame() {
  auto* canvas = get<pf::Canvas>();
  if (!canvas) return;
  // Keys reach what is off the UI only while no panel is open over the screen itself.
  bool clear = pf::Engine::current().input().keysReach(nullptr);
  if (canvas->enabled() != clear) canvas->setEnabled(clear);
}

void BelowPanels::describe(pf::ClassBuilder<BelowPanels>&) {}
PF_REGISTER(BelowPanels)
