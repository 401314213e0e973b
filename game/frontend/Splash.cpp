/*
 * Registers LoadSelection under the same name that onStart passes to callLater.
 */
#include "game/frontend/Splash.h"

#include "platform/engine/registry_fields.h"

void Splash::describe(pf::ClassBuilder<Splash>& c) {
  c.field("levelLoader", &Splash::levelLoader);
  c.op("LoadSelection", &Splash::LoadSelection);
}
PF_REGISTER(Splash)
