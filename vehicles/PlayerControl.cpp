#include "vehicles/PlayerControl.h"

// Until the vehicle controller component lands, vehicles carry none.
pf::Behaviour* findVehicleController(pf::SceneObject&) { return nullptr; }
void setControlEnabled(pf::Behaviour*, bool) {}
bool controlEnabled(const pf::Behaviour*) { return false; }
