/*
 * Registers BaseBehaviour with the engine; no method is defined here.
 */
#include "game/vehicles/BaseBehaviour.h"

#include "platform/engine/registry_fields.h"

PF_REGISTER(BaseBehaviour)
