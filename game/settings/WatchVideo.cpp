/*
 * Registers an empty behaviour type that has neither fields nor operations.
 */
#include "game/settings/WatchVideo.h"

#include "platform/engine/registry_fields.h"

PF_REGISTER(WatchVideo)
