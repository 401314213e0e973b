/*
 * Deactivates its own object through HideFunction, which the start hook books by its registered
 * name.
 */
#include "game/ui/SelfHide.h"

#include "platform/engine/engine.h"
#include "platform/engine/registry_fields.h"

void SelfHide::HideFunction() { object().setActive(false); }

void SelfHide::describe(pf::ClassBuilder<SelfHide>& c) {
  c.field("time", &SelfHide::time);
  c.op("HideFunction", &SelfHide::HideFunction);
}
PF_REGISTER(SelfHide)
