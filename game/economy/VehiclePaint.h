// The paint each vehicle was given in the garage, kept in the preferences beside the save file
// (whose records have no room for it): "Paint1", "Paint2"... by vehicle number, as "#rrggbb".
// The garage shows it and the level's vehicle wears it.
#pragma once

#include <string>

#include "platform/misc/math.h"

namespace VehiclePaint {
std::string key(int vehicleNo);
void store(int vehicleNo, pf::Color color);
// False when none is stored, or what is stored is not a colour: the vehicle keeps its own paint.
bool stored(int vehicleNo, pf::Color& out);
}  // namespace VehiclePaint
