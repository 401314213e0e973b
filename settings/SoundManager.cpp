/*
 * Registers SoundManager with an empty description, so SoundOff and SoundOn are not ops.
 */
#include "settings/SoundManager.h"

#include "platform/engine/registry_fields.h"

void SoundManager::describe(pf::ClassBuilder<SoundManager>&) {}
PF_REGISTER(SoundManager)
