/*
 * Keeps the concrete controller type behind pf::Behaviour, so callers of these functions need not
 * know it.
 */
#include "vehicles/PlayerControl.h"

#include "platform/vehicle/vehicle_controller.h"

pf::Behaviour* findVehicleController(pf::SceneObject& vehicle) {
  return vehicle.get<pf::VehicleController>();
}

void setControlEnabled(pf::Behaviour* controller, bool on) {
  // Null or a behaviour of another type fails the cast and is ignored.
  if (auto* c = dynamic_cast<pf::VehicleController*>(controller)) c->setControlEnabled(on);
}

bool controlEnabled(const pf::Behaviour* controller) {
  auto* c = dynamic_cast<const pf::VehicleController*>(controller);
  return c && c->controlEnabled;
}
