/*
 * Registers CameraHandler with the engine; describe adds nothing to the builder.
 */
#include "play/CameraHandler.h"

#include "platform/engine/registry_fields.h"

void CameraHandler::describe(pf::ClassBuilder<CameraHandler>&) {}
PF_REGISTER(CameraHandler)
