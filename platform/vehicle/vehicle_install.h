// Sets up everything the vehicles need in an engine: physics and the game controller reader.
#pragma once

#include "platform/engine/engine.h"

namespace pf {
void installVehicles(Engine& engine);
}
