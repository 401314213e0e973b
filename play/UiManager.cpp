/*
 * Registers UiManager with the engine, describing no fields or ops.
 */
#include "play/UiManager.h"

#include "platform/engine/registry_fields.h"

void UiManager::describe(pf::ClassBuilder<UiManager>&) {}
PF_REGISTER(UiManager)
