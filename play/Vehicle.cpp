/*
 * Registers Vehicle with an empty description, so its sound methods are not ops.
 */
#include "play/Vehicle.h"

#include "platform/engine/registry_fields.h"

void Vehicle::describe(pf::ClassBuilder<Vehicle>&) {}
PF_REGISTER(Vehicle)
