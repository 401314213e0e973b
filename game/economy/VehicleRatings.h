// The garage's acceleration, top speed and braking bars and what the vehicle does on the road are
// one thing: a rating (percent) stands for a road figure through the curves below, fitted to real
// cars of each class (a 55 is a city hatch's 0-50 km/h in 4.7 s, an 85 a coupe's 2.3 s). Each
// upgrade adds the same step to all three ratings, on the bars and in the physics alike; the save
// file keeps the bought base values and the count, and the rating driven is base + count x step.
#pragma once

#include "platform/vehicle/vehicle_physics.h"

struct VehicleInfo;

namespace ratings {

constexpr float kUpgradeStep = 5;  // rating points per upgrade, on each of the three bars

// base + upgrades x step, the upgrades counted 0 to 4, within 1 to 100.
float effective(float base, int upgrades);

float zeroTo50s(float acceleration);
float topSpeedKmh(float topSpeed);
float stopFrom50m(float braking);

// The road figures of three ratings as they stand.
pf::DriveFigures figures(float acceleration, float topSpeed, float braking);
// The road figures of a garage record with its upgrades.
pf::DriveFigures figuresOf(const VehicleInfo& info);

}  // namespace ratings
