/*
 * Registers the component type that expandCheckpoint names on the parent of "gates".
 */
#include "play/CheckPointManager.h"

#include "platform/engine/registry_fields.h"

void CheckPointManager::describe(pf::ClassBuilder<CheckPointManager>&) {}
PF_REGISTER(CheckPointManager)
