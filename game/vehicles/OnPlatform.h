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

// One visit of a vehicle to a platform's trigger, for a mechanism that starts once a visit: from
// its trigger's enter and exit (and its switching off), and each frame asked whether now is the
// moment, the first frame the vehicle stands wholly on the platform.
class PlatformVisit {
 public:
  void enter(pf::Collider& other) { vehicle_ = vehicleOf(other); }
  void leave() {
    vehicle_ = nullptr;
    started_ = false;
  }
  bool startsNow(const pf::Transform& area, const PlatformShape& shape) {
    pf::VehicleController* v = vehicle_.get();
    if (!v || started_ || !standsOn(*v, area, shape)) return false;
    started_ = true;
    return true;
  }

 private:
  pf::Ref<pf::VehicleController> vehicle_;
  bool started_ = false;  // this visit's ride has started
};
