/*
 * Registers EconomyManager with the engine; its describe adds nothing.
 */
#include "economy/EconomyManager.h"

#include "platform/engine/registry_fields.h"

void EconomyManager::describe(pf::ClassBuilder<EconomyManager>&) {}
PF_REGISTER(EconomyManager)
