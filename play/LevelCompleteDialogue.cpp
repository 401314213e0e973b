/*
 * Registers the results dialogue class with the engine, exposing no fields.
 */
#include "play/LevelCompleteDialogue.h"

#include "platform/engine/registry_fields.h"

void LevelCompleteDialogue::describe(pf::ClassBuilder<LevelCompleteDialogue>&) {}
PF_REGISTER(LevelCompleteDialogue)
