#include "game/vehicles/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/clip_player.h"
#include "platform/engine/engine.h"
#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"
#include "platform/vehicle/vehicle_controller.h"
#include "game/play/CameraHandler.h"
#include "game/play/GameManager.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kBrakeDecel = 1.5f;     // m/s^2 the approach to the last waypoint is planned with
constexpr float kStopDistance = 0.15f;  // metres short of the last waypoint at which it brakes hard
constexpr float kCreep = 1.0f;          // m/s: never slower than this before the stop

pf::Vec3 flat(pf::Vec3 v) { return {v.x, 0, v.z}; }
pf::Vec3 unit(pf::Vec3 v) {
  float l = v.length();
  return l > 1e-6f ? v / l : pf::Vec3{0, 0, 1};
}
float flatLength(pf::Vec3 v) { return flat(v).length(); }

}  // namespace

void Autopilot::Engage() {
  engaged_ = true;
  arrived_ = false;
  gearKey_ = 0;
  legReverse_ = reverse;
  haveOrigin_ = false;
  startLeg(0, nullptr);
  pf::Log::info("Autopilot engaged on " + object().name());
}

void Autopilot::Disengage() {
  if (engaged_) release();
  if (gearKey_ == 2)
    pf::Engine::current().input().queueKey(pf::Key::R, false);  // never leave R held
  gearKey_ = 0;
  engaged_ = false;
}

void Autopilot::onDisable() { Disengage(); }

const AutopilotStop* Autopilot::stopAt(size_t waypoint) const {
  for (const AutopilotStop& s : stops)
    if (s.at >= 0 && size_t(s.at) == waypoint) return &s;
  return nullptr;
}

// A leg runs from route index `from` to the next stop after it, or to the end of the route.
void Autopilot::startLeg(size_t from, pf::VehicleController* car) {
  legFrom_ = from;
  legEnd_ = route.empty() ? 0 : route.size() - 1;
  for (size_t i = from + (haveOrigin_ ? 0 : 1); i < route.size(); ++i)
    if (stopAt(i)) {
      legEnd_ = i;
      break;
    }
  if (car) legOrigin_ = car->transform().position();
  segment_ = 0;
  phase_ = StopPhase::Driving;
  // A stop where the vehicle already stands (the second of two calls in one place) needs no
  // driving, even when the vehicle halted a little past the waypoint.
  if (haveOrigin_ && legFrom_ == legEnd_ && legEnd_ < route.size() &&
      flatLength(route[legEnd_] - legOrigin_) < arrivalRadius)
    phase_ = StopPhase::Halting;
}

pf::VehicleController* Autopilot::drivenVehicle() const {
  GameManager* gm = GameManager::Instance();
  if (!gm) return nullptr;
  if (gm->cameraHandler)
    if (pf::VehicleController* v = gm->cameraHandler->vehicleCameraTarget())
      if (v->object().activeInHierarchy()) return v;
  return gm->vehicle ? gm->vehicle->get<pf::VehicleController>() : nullptr;
}

bool Autopilot::atStop(pf::VehicleController& car) {
  const AutopilotStop* stop = stopAt(legEnd_);
  if (phase_ == StopPhase::Halting) {
    if (std::fabs(car.forwardSpeed()) > 0.05f && car.isActiveAndEnabled()) return true;
    phase_ = StopPhase::Waiting;
    waitLeft_ = stop ? stop->wait : 0;
    if (stop) {
      pf::Vec3 at = car.transform().position();
      pf::Log::info("Autopilot stop at waypoint " + std::to_string(legEnd_) + " (" +
                    std::to_string(at.x) + ", " + std::to_string(at.z) + ")");
      stop->calls.fireForPlayer();
    }
    return true;
  }
  waitLeft_ -= pf::Engine::current().frameTime();
  if (waitLeft_ > 0 || !car.isActiveAndEnabled()) return true;
  if (stop && stop->watch) {
    const pf::ClipPlayer* clip = stop->watch->get<pf::ClipPlayer>();
    if (clip && clip->isPlaying() &&
        (clip->clipTime() < stop->window.x || clip->clipTime() > stop->window.y))
      return true;
  }
  if (legEnd_ + 1 >= route.size()) {  // a stop at the end of the route
    phase_ = StopPhase::Driving;
    arrived_ = true;
    return true;
  }
  legReverse_ = stop ? stop->reverse : legReverse_;
  haveOrigin_ = true;
  startLeg(legEnd_ + 1, drivenVehicle());
  return false;
}

void Autopilot::apply(const Controls& c) {
  pf::Input& in = pf::Engine::current().input();
  in.setAxis(pf::Axis::Steer, c.steer);
  in.setAxis(pf::Axis::Throttle, c.throttle);
  in.setAxis(pf::Axis::Brake, c.brake);
}

void Autopilot::release() { apply({}); }

void Autopilot::onFrame() {
  if (!engaged_) return;
  GameManager* gm = GameManager::Instance();
  pf::SceneObject* vehicle = gm ? gm->vehicle.get() : nullptr;
  pf::VehicleController* car = drivenVehicle();
  // Once the level is over (or the vehicle is gone) the player's controls are theirs again.
  if (!car || !vehicle || !vehicle->activeInHierarchy() || gm->pauseUpdate) {
    Disengage();
    return;
  }
  const Controls hold{0, 0, 1};
  // Riding a turntable (the controller off) ends the way to a stop where the vehicle is.
  if (!arrived_ && phase_ == StopPhase::Driving && !car->isActiveAndEnabled() && stopAt(legEnd_))
    phase_ = StopPhase::Halting;
  if (phase_ != StopPhase::Driving && atStop(*car)) return apply(hold);
  // The gear lever is key R, pressed and released on separate frames like a player would, then one
  // frame for the controller to show the new gear before it is looked at again.
  pf::Input& in = pf::Engine::current().input();
  if (gearKey_ == 2) {
    in.queueKey(pf::Key::R, false);
    gearKey_ = 1;
    return apply(hold);
  }
  if (gearKey_ == 1) {
    gearKey_ = 0;
    return apply(hold);
  }
  pf::Gear wanted = legReverse_ ? pf::Gear::Reverse : pf::Gear::Forward;
  if (!arrived_ && car->gear() != wanted) {
    in.queueKey(pf::Key::R, true);
    gearKey_ = 2;
    return apply(hold);
  }
  apply(arrived_ ? hold : drive(*car));
}

Autopilot::Controls Autopilot::drive(pf::VehicleController& car) {
  const pf::VehicleTuning& tune = car.tuning();
  pf::Vec3 pos = flat(car.transform().position());
  pf::Vec3 ahead = unit(flat(car.transform().forward()));
  pf::Vec3 right = unit(flat(car.transform().right()));
  const bool reverse = legReverse_;
  pf::Vec3 dir = reverse ? -ahead : ahead;  // the way the vehicle travels
  float speed = car.forwardSpeed() * (reverse ? -1.0f : 1.0f);

  std::vector<pf::Vec3> path;
  path.reserve(route.size() + 2);
  if (haveOrigin_) path.push_back(flat(legOrigin_));
  for (size_t i = legFrom_; i <= legEnd_ && i < route.size(); ++i) path.push_back(flat(route[i]));
  if (path.size() < 2) path.insert(path.begin(), pos);  // a lone waypoint: drive straight to it
  const bool finalLeg = !stopAt(legEnd_);
  if (path.size() < 2) {
    arrived_ = finalLeg;
    if (!finalLeg) phase_ = StopPhase::Halting;
    return {0, 0, 1};
  }
  const size_t last = path.size() - 2;  // index of the final segment
  segment_ = std::min(segment_, last);

  // Where the vehicle stands along a segment: 0 at its start, 1 at its end.
  auto along = [&](size_t s) {
    pf::Vec3 ab = path[s + 1] - path[s];
    float l2 = std::max(1e-6f, ab.lengthSq());
    return pf::dot(pos - path[s], ab) / l2;
  };
  while (segment_ < last &&
         (along(segment_) >= 1 || flatLength(path[segment_ + 1] - pos) < arrivalRadius))
    ++segment_;

  float t = along(segment_);
  float segLen = flatLength(path[segment_ + 1] - path[segment_]);
  float remaining = (1 - (segment_ == last ? t : std::min(t, 1.0f))) * segLen;
  for (size_t s = segment_ + 1; s <= last; ++s) remaining += flatLength(path[s + 1] - path[s]);
  if (remaining <= kStopDistance) {
    if (finalLeg)
      arrived_ = true;
    else
      phase_ = StopPhase::Halting;
    return {0, 0, 1};
  }

  // Steering: aim at a point a little way down the route (the last stretch carries on past its end,
  // so the vehicle lines up with it instead of chasing a point under its own nose).
  float look = std::max(1.2f * tune.wheelbase, std::min(2.0f + 0.6f * std::fabs(speed), 8.0f));
  size_t s = segment_;
  float at = std::clamp(t, 0.0f, 1.0f) * segLen;
  for (;;) {
    float l = flatLength(path[s + 1] - path[s]);
    if (s == last || at + look <= l) {
      at += look;
      break;
    }
    look -= l - at;
    at = 0;
    ++s;
  }
  pf::Vec3 target = path[s] + unit(path[s + 1] - path[s]) * at;
  pf::Vec3 to = target - pos;
  float alpha = std::atan2(pf::dot(to, right), pf::dot(to, dir));
  float curvature = 2 * std::sin(alpha) / std::max(0.5f, to.length());
  float wheelDeg = std::atan(tune.wheelbase * curvature) * 180 / kPi;
  float speedFrac = std::min(1.0f, std::fabs(speed) * 3.6f / std::max(1.0f, tune.topSpeedKmh));
  float lock = tune.maxSteerAngle * (1 - (1 - tune.highSpeedSteerScale) * speedFrac);
  float steer = std::clamp(wheelDeg / std::max(1.0f, lock), -1.0f, 1.0f);

  // Speed: cruise, slow for the bends ahead and for the stop at the end.
  float cruise = cruiseSpeed / 3.6f;
  if (reverse) cruise = std::min(cruise, 0.6f * tune.reverseTopSpeedKmh / 3.6f);
  float wantSpeed = std::min(cruise, std::sqrt(2 * kBrakeDecel * std::max(0.0f, remaining - 0.3f)));
  wantSpeed = std::max(wantSpeed, kCreep);
  wantSpeed = std::min(wantSpeed, std::max(2.0f, cruise * (1 - 0.6f * std::fabs(steer))));
  float toCorner = (1 - std::min(t, 1.0f)) * segLen;
  for (size_t c = segment_; c < last && toCorner < 40; ++c) {
    float cosTurn = pf::dot(unit(path[c + 1] - path[c]), unit(path[c + 2] - path[c + 1]));
    float turn = std::acos(std::clamp(cosTurn, -1.0f, 1.0f));
    float cornerV = std::max(2.5f, cruise * (1 - 0.9f * turn / kPi * 2));
    wantSpeed = std::min(wantSpeed, std::sqrt(cornerV * cornerV + 2 * kBrakeDecel * toCorner));
    toCorner += flatLength(path[c + 2] - path[c + 1]);
  }

  Controls out;
  out.steer = steer;
  float err = wantSpeed - speed;
  if (speed < -0.3f) {
    out.brake = 1;  // rolling the wrong way
  } else if (err > 0) {
    out.throttle = std::clamp(0.3f + 0.4f * err, 0.0f, 1.0f);
  } else if (err < -0.4f) {
    out.brake = std::clamp(-0.25f * err, 0.1f, 1.0f);
  }
  return out;
}

void Autopilot::describe(pf::ClassBuilder<Autopilot>& c) {
  c.field("route", &Autopilot::route);
  c.field("reverse", &Autopilot::reverse);
  c.field("stops", &Autopilot::stops);
  c.field("cruiseSpeed", &Autopilot::cruiseSpeed);
  c.field("arrivalRadius", &Autopilot::arrivalRadius);
  c.op("Engage", &Autopilot::Engage);
  c.op("Disengage", &Autopilot::Disengage);
}
PF_REGISTER(Autopilot)
