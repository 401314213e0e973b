// Puts the game together on an engine: scenes, engine parts (physics, UI, drawing, sound).
#pragma once

#include <string>

#include "platform/engine/engine.h"

namespace pc {

struct SetupOptions {
  bool window = false;  // a GL context exists: draw
};

// Registers the three scenes ("Splash", "Selection", "Game Play") and installs the engine parts.
void setupGame(pf::Engine& engine, const SetupOptions& opts = {});

}  // namespace pc
