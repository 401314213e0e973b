/*
 * Registers the Admob behaviour with the engine, describing no fields.
 */
#include "ads/Admob.h"

#include "platform/engine/registry_fields.h"

void Admob::describe(pf::ClassBuilder<Admob>&) {}
PF_REGISTER(Admob)
