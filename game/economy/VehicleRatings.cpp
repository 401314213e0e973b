#include "game/economy/VehicleRatings.h"

#include <algorithm>
#include <cmath>

#include "game/economy/VehicleInfo.h"
#include "game/economy/VehicleUpgrade.h"

namespace ratings {

float effective(float base, int upgrades) {
  if (!std::isfinite(base)) base = 0;
  int n = std::clamp(upgrades, 0, VehicleUpgrade::kUpgradeLimit);
  return std::clamp(base + float(n) * kUpgradeStep, 1.0f, 100.0f);
}

// Each curve runs through its class figures: 0-50 km/h from 10 s (a bus, 35) to 2.3 s (a coupe,
// 85); top speed 119 km/h (45) to 218 km/h (90); stopping from 50 km/h in 18.4 m (45) to 9.9 m
// (75). Better ratings always give better figures.
float zeroTo50s(float acceleration) {
  return 2.3f * std::pow(85.0f / std::clamp(acceleration, 1.0f, 100.0f), 1.66f);
}
float topSpeedKmh(float topSpeed) { return 2.2f * std::clamp(topSpeed, 1.0f, 100.0f) + 20; }
float stopFrom50m(float braking) {
  return 13.0f * std::pow(60.0f / std::clamp(braking, 1.0f, 100.0f), 1.2f);
}

pf::DriveFigures figures(float acceleration, float topSpeed, float braking) {
  return {zeroTo50s(acceleration), topSpeedKmh(topSpeed), stopFrom50m(braking)};
}

pf::DriveFigures figuresOf(const VehicleInfo& info) {
  return figures(effective(info.AccelerationValue, info.UpgradeNo),
                 effective(info.TopSpeedValue, info.UpgradeNo),
                 effective(info.BrakingValue, info.UpgradeNo));
}

}  // namespace ratings
