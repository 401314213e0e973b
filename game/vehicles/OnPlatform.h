// Whether a vehicle stands wholly on a platform: every corner of its body inside the platform's
// rectangle (or disc) and the vehicle all but stopped. Mechanisms start only then, so they never
// carry off a vehicle with a wheel hanging over the edge.
#pragma once

#include "platform/engine/object.h"

namespace pf {
class VehicleController;
}

struct PlatformShape {
  float width = 0, length = 0;  // a rectangle along the area's local X and Z, centred on it
  float radius = 0;             // or a disc, when above 0
};

// `area` is the platform's centre, its "up" the platform's.
bool standsOn(const pf::VehicleController& vehicle, const pf::Transform& area,
              const PlatformShape& shape, float maxSpeedMs = 0.5f);
// The vehicle controller of the collider's object or its parents (the chassis, or a part of it).
pf::VehicleController* vehicleOf(pf::Collider& other);
