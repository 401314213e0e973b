/*
 * Destroys its own object through DestroyFunction, which the start hook books by the name
 * registered in describe.
 */
#include "game/ui/SelfDestroy.h"

#include "platform/engine/engine.h"
#include "platform/engine/registry_fields.h"

void SelfDestroy::DestroyFunction() { pf::Engine::current().destroy(&object()); }

void SelfDestroy::describe(pf::ClassBuilder<SelfDestroy>& c) {
  c.field("time", &SelfDestroy::time);
  c.op("DestroyFunction", &SelfDestroy::DestroyFunction);
}
PF_REGISTER(SelfDestroy)
