/*
 * Installs physics, then adds the game controller reader unless the engine already has one.
 */
#include "platform/vehicle/vehicle_install.h"

#include "platform/physics/physics_components.h"
#include "platform/vehicle/vehicle_input.h"

namespace pf {

void installVehicles(Engine& engine) {
  installPhysics(engine);
  if (!engine.system<GamepadSystem>()) engine.addSystem(std::make_unique<GamepadSystem>());
}

}  // namespace pf
