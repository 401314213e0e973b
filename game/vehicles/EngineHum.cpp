/*
 * Each frame derives pitch and volume from the vehicle's speed, then starts the sound if it is not
 * playing.
 */
#include "game/vehicles/EngineHum.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/sound.h"
#include "platform/engine/registry_fields.h"
#include "platform/vehicle/vehicle_controller.h"

void EngineHum::onFrame() {
  auto* src = get<pf::SoundSource>();
  auto* car = object().getInParent<pf::VehicleController>();
  if (!src || !car) return;
  // A top speed of zero or less counts as 120; the floor of 1 keeps the division below sound.
  float top = std::max(1.0f, car->topSpeedKmh > 0 ? car->topSpeedKmh : 120.0f);
  float speed = std::fabs(car->speedKmh());
  src->setPitch(pf::engineHumPitch(speed, top));
  // With the default volumes, half the top speed gives 0.425.
  src->setVolume(idleVolume + (fullVolume - idleVolume) * std::clamp(speed / top, 0.0f, 1.0f));
  if (!src->isPlaying()) src->Play();
}

void EngineHum::describe(pf::ClassBuilder<EngineHum>& c) {
  c.field("idleVolume", &EngineHum::idleVolume);
  c.field("fullVolume", &EngineHum::fullVolume);
}
PF_REGISTER(EngineHum)
