/*
 * Unwraps colliders here so the trigger pieces need no physics header.
 */
#include "game/play/ContactHooks.h"

#include "platform/physics/physics_components.h"

pf::SceneObject* contactObject(pf::Collider& other) { return other.objectPtr(); }
