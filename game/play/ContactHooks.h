// The scene object behind the collider a trigger-enter hook receives. Our trigger pieces
// (checkpoint, finish line, game-over trigger) only look at that object's tag and parent.
#pragma once

#include "platform/engine/object.h"

// Null when the collider carries no object (never expected from the physics layer).
pf::SceneObject* contactObject(pf::Collider& other);
