// Shared by the vehicle-switching zones and the level mechanisms: the tag test on the object that
// carries the entering collider, and the two border colours of a switching zone.
#pragma once

#include <string_view>

#include "platform/engine/object.h"

namespace pf {
class Collider;
}

bool zoneTagged(pf::Collider& other, std::string_view tag);

inline constexpr pf::Color kZoneOccupied{0, 1, 0, 1};
inline constexpr pf::Color kZoneFree{1, 1, 1, 1};
