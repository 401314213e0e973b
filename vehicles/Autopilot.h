// Drives the play controller's vehicle along a level's authored route, the way a player would: it
// only moves the steering, throttle and brake axes and presses R for the gear, so the same controls
// path as a real player's is used. Off until engaged. It follows the route waypoint by waypoint,
// slows down towards the last one and stops in it (brake, then hold).
//
// With "reverse" on it drives the route backwards in reverse gear (tail first), for reverse
// parking: the route is still listed in the order the vehicle travels.
#pragma once

#include <vector>

#include "platform/engine/object.h"
#include "platform/misc/math.h"

namespace pf {
class VehicleController;
}

class Autopilot : public pf::Behaviour {
 public:
  // Authored.
  std::vector<pf::Vec3> route;  // world waypoints; the last one is where the vehicle's centre stops
  bool reverse = false;
  float cruiseSpeed = 20;  // km/h on straight stretches
  float arrivalRadius =
      2.5;  // metres: a waypoint (other than the last) counts as reached this close

  void Engage();
  void Disengage();

  bool engaged() const { return engaged_; }
  // Stopped in the last waypoint and holding the brake.
  bool arrived() const { return arrived_; }
  // The waypoint the vehicle is heading for.
  size_t nextWaypoint() const { return segment_ + 1; }

  void onFrame() override;
  void onDisable() override;
  static void describe(pf::ClassBuilder<Autopilot>& c);

 private:
  struct Controls {
    float steer = 0, throttle = 0, brake = 0;
  };
  void apply(const Controls& c);
  void release();
  Controls drive(pf::VehicleController& car);

  bool engaged_ = false;
  bool arrived_ = false;
  size_t segment_ = 0;
  int gearKey_ = 0;  // R press in progress: 2 = down queued, 1 = up queued
};
