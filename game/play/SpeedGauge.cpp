/*
 * Writes the driven vehicle's gear and speed into two HUD texts in each late-frame hook, finding
 * the vehicle through the GameManager singleton.
 */
#include "game/play/SpeedGauge.h"

#include <cmath>

#include "platform/engine/registry_fields.h"
#include "platform/ui/controls.h"
#include "platform/vehicle/vehicle_controller.h"
#include "game/play/GameManager.h"

std::string SpeedGauge::gearLabel(const pf::VehicleController& v) {
  return v.gear() == pf::Gear::Reverse ? "R" : "D";
}

std::string SpeedGauge::speedLabel(const pf::VehicleController& v) {
  // Rounds to the nearest whole number, so 49.6 reads "50 km/h".
  return std::to_string(static_cast<int>(std::lround(v.speedKmh()))) + " km/h";
}

void SpeedGauge::onLateFrame() {
  // The vehicle being driven: the forklift while the player drives it.
  GameManager* gm = GameManager::Instance();
  pf::VehicleController* v = gm ? gm->drivenVehicle() : nullptr;
  // With no manager or no driven vehicle, both texts keep what they last showed.
  if (!v) return;
  if (gearText) gearText->setText(gearLabel(*v));
  if (speedText) speedText->setText(speedLabel(*v));
}

void SpeedGauge::describe(pf::ClassBuilder<SpeedGauge>& c) {
  c.field("gearText", &SpeedGauge::gearText);
  c.field("speedText", &SpeedGauge::speedText);
}
PF_REGISTER(SpeedGauge)
