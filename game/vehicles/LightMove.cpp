/*
 * Registers LightMove with the engine's type registry.
 */
#include "game/vehicles/LightMove.h"

#include "platform/engine/registry_fields.h"

PF_REGISTER(LightMove)
