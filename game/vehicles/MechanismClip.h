// The one place where the level mechanisms start their authored clips. A mechanism names the
// object that carries its animation player and a clip name; whatever player that object carries
// is asked to play the clip through its registered "Play" operation.
#pragma once

#include <string_view>

#include "platform/engine/object.h"

// False (and one log line) when the object has no player that takes a clip name.
bool playClip(pf::SceneObject* animation, std::string_view clip);
