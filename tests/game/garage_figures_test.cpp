// The garage's vehicles on the road: each measured against real figures of its class, and with
// four upgrades against what its raised ratings stand for; the bars' order is the drive's order;
// the play scene drives the garage record's upgrades.
#include <algorithm>

#include "../vehicle/road_test.h"
#include "fixture.h"
#include "game/economy/SaveLoadVehiclesData.h"
#include "game/economy/VehicleInfo.h"
#include "game/economy/VehicleRatings.h"
#include "game/play/GameManager.h"
#include "game/vehicles/VehicleCatalogue.h"
#include "platform/vehicle/vehicle_controller.h"

namespace {

// City hatch, family sedan, sports coupe, pickup, delivery van, 10.5 m city bus.
struct ClassFigures {
  const char* name;
  float zeroTo50s, topSpeedKmh, stopFrom50m, turningCircleM;
};
const ClassFigures kClasses[] = {
    {"City Hatch", 4.7f, 130, 13.0f, 10.0f}, {"Family Sedan", 4.1f, 152, 13.0f, 11.0f},
    {"Sport Coupe", 2.3f, 218, 9.9f, 11.0f}, {"Pickup", 5.5f, 141, 14.4f, 12.5f},
    {"Delivery Van", 6.6f, 130, 16.1f, 12.0f}, {"City Bus", 10.2f, 119, 18.5f, 21.0f},
};

pf::VehicleTuning tuned(const CatalogueVehicle& v, int upgrades) {
  pf::VehicleKind kind = pf::VehicleKind::Sedan;
  EXPECT_TRUE(pf::vehicleKindFromName(v.body, kind)) << v.body;
  pf::VehicleTuning t = pf::vehiclePreset(kind);
  pf::applyFigures(t, ratings::figures(ratings::effective(v.acceleration, upgrades),
                                       ratings::effective(v.topSpeed, upgrades),
                                       ratings::effective(v.braking, upgrades)));
  return t;
}

void expectWithin(float measured, float target, const char* what) {
  EXPECT_NEAR(measured, target, target * 0.15f) << what;
}

TEST(GarageFigures, EachVehicleDrivesItsClassAndItsUpgrades) {
  std::vector<std::string> errors;
  std::vector<CatalogueVehicle> garage = readVehicleCatalogue(PC_SOURCE_DIR "/content", errors);
  ASSERT_TRUE(errors.empty());
  ASSERT_EQ(garage.size(), std::size(kClasses));
  std::vector<std::pair<float, float>> accel, top, brake;  // (bar, measured) per vehicle
  for (size_t i = 0; i < garage.size(); ++i) {
    const CatalogueVehicle& v = garage[i];
    const ClassFigures& c = kClasses[i];
    ASSERT_EQ(v.name, c.name);
    for (int upgrades : {0, 4}) {
      SCOPED_TRACE(v.name + " with " + std::to_string(upgrades) + " upgrades");
      roadtest::Measured m = roadtest::measure(tuned(v, upgrades));
      pf::DriveFigures want = ratings::figures(ratings::effective(v.acceleration, upgrades),
                                               ratings::effective(v.topSpeed, upgrades),
                                               ratings::effective(v.braking, upgrades));
      if (upgrades == 0) want = {c.zeroTo50s, c.topSpeedKmh, c.stopFrom50m};
      expectWithin(m.zeroTo50s, want.zeroTo50s, "0-50 km/h");
      expectWithin(m.topSpeedKmh, want.topSpeedKmh, "top speed");
      expectWithin(m.stopFrom50m, want.stopFrom50m, "stop from 50 km/h");
      expectWithin(m.turningCircleM, c.turningCircleM, "turning circle");
      EXPECT_GE(m.coastFrom13s, 3.0f);
      EXPECT_LE(m.coastFrom13s, 6.0f);
      if (upgrades == 0) {
        accel.push_back({v.acceleration, -m.zeroTo50s});
        top.push_back({v.topSpeed, m.topSpeedKmh});
        brake.push_back({v.braking, -m.stopFrom50m});
      } else {
        // Four upgrades buy something on every bar that has room left.
        roadtest::Measured base = roadtest::measure(tuned(v, 0));
        if (v.acceleration < 100) EXPECT_LT(m.zeroTo50s, base.zeroTo50s * 0.9f);
        EXPECT_GT(m.topSpeedKmh, base.topSpeedKmh * 1.1f);
        EXPECT_LT(m.stopFrom50m, base.stopFrom50m * 0.9f);
      }
    }
  }
  // A higher bar is a better drive, never a worse one (equal bars drive alike).
  for (auto* bars : {&accel, &top, &brake})
    for (auto& a : *bars)
      for (auto& b : *bars)
        if (a.first > b.first) EXPECT_GT(a.second, b.second) << a.first << " vs " << b.first;
}

TEST(GarageFigures, RatingsTakeAStepPerUpgradeWithinTheBar) {
  EXPECT_EQ(ratings::effective(55, 0), 55);
  EXPECT_EQ(ratings::effective(55, 4), 55 + 4 * ratings::kUpgradeStep);
  EXPECT_EQ(ratings::effective(55, 9), 55 + 4 * ratings::kUpgradeStep);  // four at most
  EXPECT_EQ(ratings::effective(55, -2), 55);
  EXPECT_EQ(ratings::effective(90, 4), 100);  // the bar's end
  EXPECT_EQ(ratings::effective(std::nanf(""), 0), 1);  // a torn record drives, slowly
}

// The play scene drives the garage record as it stands: its bought ratings and its upgrades.
struct PlayedWithUpgrades : GameFixture {};

TEST_F(PlayedWithUpgrades, TheVehicleDrivesItsRecordsRatings) {
  std::vector<std::string> errors;
  CatalogueVehicle hatch = readVehicleCatalogue(PC_SOURCE_DIR "/content", errors)[0];
  auto saved = SaveLoadVehiclesData::vehiclesInfo;
  for (int upgrades : {0, 3}) {
    SCOPED_TRACE(upgrades);
    auto info = std::make_shared<VehicleInfo>();
    info->AccelerationValue = hatch.acceleration;
    info->TopSpeedValue = hatch.topSpeed;
    info->BrakingValue = hatch.braking;
    info->UpgradeNo = upgrades;
    SaveLoadVehiclesData::vehiclesInfo = {info};
    ASSERT_TRUE(openLevel(1, 1));
    frames(2);
    auto* gm = engine.findObjectOfType<GameManager>();
    ASSERT_TRUE(gm && gm->playerCarController);
    const pf::DriveFigures& road = gm->playerCarController->physics()->tuning().road;
    pf::DriveFigures want = ratings::figuresOf(*info);
    EXPECT_FLOAT_EQ(road.zeroTo50s, want.zeroTo50s);
    EXPECT_FLOAT_EQ(road.topSpeedKmh, want.topSpeedKmh);
    EXPECT_FLOAT_EQ(road.stopFrom50m, want.stopFrom50m);
    EXPECT_FLOAT_EQ(info->AccelerationValue, hatch.acceleration);  // the record keeps its base
  }
  SaveLoadVehiclesData::vehiclesInfo = saved;
}

}  // namespace
