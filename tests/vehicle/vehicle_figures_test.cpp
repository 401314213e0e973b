// Each kind's road test against real figures of its class, within 15%.
#include <gtest/gtest.h>

#include "road_test.h"

using namespace pf;

namespace {

struct ClassFigures {
  VehicleKind kind;
  float zeroTo50s, topSpeedKmh, stopFrom50m, turningCircleM;
};

// Small hatch, family sedan, sports coupe, pickup, delivery van, 10.5 m city bus, forklift
// (0-50 stands for its pull only; it tops out at 18 km/h and turns on its rear wheels).
const ClassFigures kClasses[] = {
    {VehicleKind::SmallCar, 4.7f, 130, 13.0f, 10.0f},  {VehicleKind::Sedan, 4.1f, 152, 13.0f, 11.0f},
    {VehicleKind::SportsCar, 2.3f, 218, 9.9f, 11.0f},  {VehicleKind::Pickup, 5.5f, 141, 14.4f, 12.5f},
    {VehicleKind::Van, 6.6f, 130, 16.1f, 12.0f},       {VehicleKind::Bus, 10.2f, 119, 18.5f, 21.0f},
    {VehicleKind::Forklift, -1, 18, -1, 4.0f},
};

TEST(VehicleFigures, EachKindDrivesLikeItsClass) {
  for (const ClassFigures& c : kClasses) {
    VehicleTuning t = vehiclePreset(c.kind);
    SCOPED_TRACE(t.name);
    roadtest::Measured m = roadtest::measure(t);
    std::printf("%-10s 0-50 %.2f s  top %.0f  stop %.1f m  circle %.1f m  coast %.1f s\n",
                t.name.c_str(), m.zeroTo50s, m.topSpeedKmh, m.stopFrom50m, m.turningCircleM,
                m.coastFrom13s);
    if (c.zeroTo50s > 0) EXPECT_NEAR(m.zeroTo50s, c.zeroTo50s, c.zeroTo50s * 0.15f);
    EXPECT_NEAR(m.topSpeedKmh, c.topSpeedKmh, c.topSpeedKmh * 0.15f);
    if (c.stopFrom50m > 0) EXPECT_NEAR(m.stopFrom50m, c.stopFrom50m, c.stopFrom50m * 0.15f);
    EXPECT_NEAR(m.turningCircleM, c.turningCircleM, c.turningCircleM * 0.15f);
    EXPECT_GE(m.coastFrom13s, 3.0f);
    EXPECT_LE(m.coastFrom13s, 6.0f);
  }
}

}  // namespace

// A kerb of 10 to 15 cm is climbed at walking pace with a little throttle, by every road vehicle,
// front wheels and then rear; it is no wall.
TEST(VehicleFigures, KerbsAreClimbedAtWalkingPace) {
  const VehicleKind kinds[] = {VehicleKind::SmallCar, VehicleKind::Sedan, VehicleKind::SportsCar,
                               VehicleKind::Pickup,   VehicleKind::Van,   VehicleKind::Bus};
  for (float height : {0.10f, 0.15f, 0.18f})
    for (VehicleKind kind : kinds) {
      VehicleTuning t = vehiclePreset(kind);
      SCOPED_TRACE(t.name + " over " + std::to_string(height) + " m");
      roadtest::Track k;
      BodyDef kerb;
      kerb.pose.position = {0, height / 2, 8};
      kerb.colliders = {ColliderDef::box({4, height / 2, 0.2f})};
      k.world.addBody(kerb);
      VehiclePhysics car(k.world, t, {});
      k.run(0.5f);
      roadtest::holdSpeed(k, car, 5, 12);
      float rear = car.pose().position.z - t.wheelbase / 2;
      EXPECT_GT(rear, 8.5f) << "stopped at z " << car.pose().position.z;
    }
}
