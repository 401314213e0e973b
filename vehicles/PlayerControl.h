// The game's link to the vehicle controller component: find it on a vehicle, switch the player's
// control of it on and off.
#pragma once

#include "platform/engine/object.h"

pf::Behaviour* findVehicleController(pf::SceneObject& vehicle);
void setControlEnabled(pf::Behaviour* controller, bool on);
bool controlEnabled(const pf::Behaviour* controller);
