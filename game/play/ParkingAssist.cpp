/*
 * Casts three rays per frame from the bumper that faces the way of travel and turns the shortest
 * hit into a gap between ticks. Frame time adds up in sinceBeep_ while something is within reach,
 * and a tick sounds once it covers the gap. Driving too fast forward or having nothing in reach
 * sets that time back to zero.
 */
#include "game/play/ParkingAssist.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/sound.h"
#include "platform/engine/registry_fields.h"
#include "platform/physics/physics_components.h"
#include "platform/store/prefs.h"
#include "platform/vehicle/vehicle_controller.h"

bool ParkingAssist::enabledByOptions() { return pf::Prefs::getInt("ParkingAssist", 1) != 0; }

float ParkingAssist::interval(float d) const {
  if (d < 0.5f) return 0;
  // From a beep every 0.1 s at half a metre to one every 0.8 s at the edge of reach.
  float u = std::clamp((d - 0.5f) / std::max(reach - 0.5f, 0.01f), 0.0f, 1.0f);
  // With reach 3, an obstacle at 1.75 m gives u = 1.25 / 2.5 = 0.5, so 0.45 s between beeps.
  return 0.1f + 0.7f * u;
}

void ParkingAssist::onFrame() {
  pf::Engine& e = pf::Engine::current();
  // Reset ahead of the early returns, so nearest() gives reach rather than an old distance while
  // the assist is silent.
  nearest_ = reach;
  auto* v = get<pf::VehicleController>();
  auto* physics = e.system<pf::PhysicsSystem>();
  float dt = e.frameTime();
  if (!v || !physics || dt <= 0 || !v->controlEnabled || !enabledByOptions()) return;
  bool reversing = v->gear() == pf::Gear::Reverse;
  if (!reversing && v->speedKmh() > creepSpeedKmh) {
    sinceBeep_ = 0;
    return;
  }
  const pf::VehicleTuning& tu = v->tuning();
  const pf::Transform& t = transform();
  float side = reversing ? -1.0f : 1.0f;
  pf::Vec3 dir = t.forward() * side;
  // Three rays across the bumper, at bumper height, from just outside the body.
  for (float across : {-0.8f, 0.0f, 0.8f}) {
    pf::Vec3 local{tu.bodyHalfExtents.x * across, tu.bodyCenter.y,
                   tu.bodyCenter.z + side * (tu.bodyHalfExtents.z + 0.05f)};
    pf::Vec3 from = t.position() + t.rotation().rotate(local);
    if (auto hit = physics->raycast(from, dir, reach, false, &object()))
      nearest_ = std::min(nearest_, hit->distance);
  }
  if (nearest_ >= reach) {
    sinceBeep_ = 0;
    return;
  }
  sinceBeep_ += dt;
  float gap = interval(nearest_);
  // The steady tone's gap of 0 is raised to 0.05 s, or it would tick on every frame. The very
  // first beep does not wait.
  if (sinceBeep_ < std::max(gap, 0.05f) && beeps_ > 0) return;
  sinceBeep_ = 0;
  ++beeps_;
  if (auto* audio = e.system<pf::AudioSystem>()) {
    pf::SourceSettings s;
    s.volume = 0.6f;
    s.pitch = gap == 0 ? 1.5f : 1.2f;
    audio->mixer().playDetached(pf::clips::tick(), s);
  }
}

void ParkingAssist::describe(pf::ClassBuilder<ParkingAssist>& c) {
  c.field("reach", &ParkingAssist::reach);
  c.field("creepSpeedKmh", &ParkingAssist::creepSpeedKmh);
}
PF_REGISTER(ParkingAssist)
