/*
 * Registers IKHandling with the engine; it describes no fields or operations.
 */
#include "game/vehicles/IKHandling.h"

#include "platform/engine/registry_fields.h"

PF_REGISTER(IKHandling)
