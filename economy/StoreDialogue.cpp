/*
 * Registers StoreDialogue; its empty describe is already inline in the header.
 */
#include "economy/StoreDialogue.h"

#include "platform/engine/registry_fields.h"

PF_REGISTER(StoreDialogue)
