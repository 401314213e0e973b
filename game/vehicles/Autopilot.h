// Drives the play controller's vehicle along a level's authored route, the way a player would: it
// only moves the steering, throttle and brake axes and presses R for the gear, so the same controls
// path as a real player's is used. Off until engaged. It follows the route waypoint by waypoint,
// slows down towards the last one and stops in it (brake, then hold).
//
// With "reverse" on it drives the route backwards in reverse gear (tail first), for reverse
// parking: the route is still listed in the order the vehicle travels.
//
// "stops" split the route into legs for levels with mechanisms: at waypoint `at` it comes to a
// halt, makes the stop's calls (tap the lift button, switch into the forklift, raise the forks),
// then waits `wait` seconds, and for as long as the vehicle has no controller (riding a turntable),
// before the next leg. A vehicle whose controller is switched off on the way to a stop has reached
// it. A stop may also "watch" an object that plays a looping clip (a shuttling hurdle) and drive
// on only once that clip's time is inside its "window" [from, to] seconds: the moment the way
// ahead is clear, whenever the vehicle got there. It always drives the vehicle the vehicle camera
// follows (after a switch, the forklift), and each leg after a stop starts where that vehicle
// stands, in reverse gear if the stop says so.
#pragma once

#include <vector>

#include "platform/engine/events.h"
#include "platform/engine/object.h"
#include "platform/misc/math.h"

struct AutopilotStop {
  int at = 0;  // index into the route
  pf::BoundEvent calls;
  float wait = 0;
  bool reverse = false;            // gear for the leg after the stop
  pf::Ref<pf::SceneObject> watch;  // carries a playing ClipPlayer
  pf::Vec2 window;                 // clip seconds in which the next leg may start
  template <class B>
  static void describeRecord(B& b) {
    b.field("at", &AutopilotStop::at);
    b.field("calls", &AutopilotStop::calls);
    b.field("wait", &AutopilotStop::wait);
    b.field("reverse", &AutopilotStop::reverse);
    b.field("watch", &AutopilotStop::watch);
    b.field("window", &AutopilotStop::window);
  }
};

namespace pf {
class VehicleController;
}

class Autopilot : public pf::Behaviour {
 public:
  // Authored.
  std::vector<pf::Vec3> route;  // world waypoints; the last one is where the vehicle's centre stops
  bool reverse = false;
  std::vector<AutopilotStop> stops;
  float cruiseSpeed = 20;  // km/h on straight stretches
  float arrivalRadius =
      2.5;  // metres: a waypoint (other than the last) counts as reached this close

  void Engage();
  void Disengage();

  bool engaged() const { return engaged_; }
  // Stopped in the last waypoint and holding the brake.
  bool arrived() const { return arrived_; }
  // The route waypoint the vehicle is heading for.
  size_t nextWaypoint() const { return legFrom_ + segment_ + (haveOrigin_ ? 0 : 1); }
  // The vehicle being driven: the one the vehicle camera follows, else the play controller's.
  pf::VehicleController* drivenVehicle() const;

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
  const AutopilotStop* stopAt(size_t waypoint) const;
  void startLeg(size_t from, pf::VehicleController* car);
  // At the end of a leg: halt, make the stop's calls, wait. False once the next leg may start.
  bool atStop(pf::VehicleController& car);

  enum class StopPhase { Driving, Halting, Waiting };
  bool engaged_ = false;
  size_t legFrom_ = 0, legEnd_ = 0;  // route indices of the leg being driven
  bool haveOrigin_ = false;          // the leg starts where the vehicle stood, then legFrom_
  pf::Vec3 legOrigin_;
  bool legReverse_ = false;
  StopPhase phase_ = StopPhase::Driving;
  float waitLeft_ = 0;
  bool arrived_ = false;
  size_t segment_ = 0;
  int gearKey_ = 0;  // R press in progress: 2 = down queued, 1 = up queued
};
