// Water ends a level: in every shipped level with water, the real car driven off the road into it
// fails the level through the physics (no stand-in body, no direct flag).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "fixture.h"
#include "platform/vehicle/vehicle_controller.h"
#include "game/play/GameManager.h"

using nlohmann::json;
using pf::Prefs;

namespace {

struct WaterLevel {
  int level = 0;
  pf::Vec3 centre, size;
  pf::Vec3 spawn;
};

std::vector<WaterLevel> waterLevels() {
  std::vector<WaterLevel> out;
  for (auto& f : std::filesystem::directory_iterator(PC_SOURCE_DIR "/content/levels")) {
    if (f.path().extension() != ".json") continue;
    std::ifstream in(f.path());
    json j = json::parse(in, nullptr, false);
    if (!j.is_object() || !j.contains("pieces")) continue;
    for (const json& p : j["pieces"])
      if (p.value("kind", "") == "gameOverZone" && p.value("look", "") == "water") {
        auto v = [](const json& a) { return pf::Vec3{a[0], a[1], a[2]}; };
        out.push_back(
            {j.value("levelNo", 0), v(p["position"]), v(p["size"]), v(j["spawn"]["position"])});
      }
  }
  return out;
}

}  // namespace

TEST_F(GameFixture, DrivingIntoWaterFailsEveryLevelThatHasIt) {
  std::vector<WaterLevel> levels = waterLevels();
  ASSERT_FALSE(levels.empty());
#ifdef PC_FEW_DRIVES
  // Under the sanitizers a drive is many times slower: the first water level of each page stands
  // for the rest there.
  std::sort(levels.begin(), levels.end(),
            [](const WaterLevel& a, const WaterLevel& b) { return a.level < b.level; });
  std::vector<WaterLevel> few;
  for (const WaterLevel& w : levels)
    if (few.empty() || (few.back().level - 1) / 10 != (w.level - 1) / 10) few.push_back(w);
  levels = few;
#endif
  for (const WaterLevel& w : levels) {
    SCOPED_TRACE("level " + std::to_string(w.level));
    pf::Log::clear();
    ASSERT_TRUE(openLevel(w.level, 1));
    frames(3);
    auto* gm = engine.findObjectOfType<GameManager>();
    ASSERT_TRUE(gm && gm->vehicle);
    auto* car = gm->vehicle->get<pf::VehicleController>();
    ASSERT_TRUE(car);
    // Stand 4 m off the water's long side nearest the spawn, level with the spawn, facing it.
    float side = w.spawn.x < w.centre.x ? -1.0f : 1.0f;
    float z = std::clamp(w.spawn.z, w.centre.z - w.size.z / 2 + 3, w.centre.z + w.size.z / 2 - 3);
    pf::Vec3 at{w.centre.x + side * (w.size.x / 2 + 4), w.spawn.y, z};
    car->reset({at, pf::Quat::euler(0, side < 0 ? 90.0f : -90.0f, 0)});
    frames(30);
    engine.input().setAxis(pf::Axis::Throttle, 1);
    bool failed = false;
    for (int f = 0; f < 600 && !failed; ++f) {
      frames(1);
      failed = pf::Log::contains("Level ended: Fail");
    }
    engine.input().setAxis(pf::Axis::Throttle, 0);
    EXPECT_TRUE(failed) << "car at x " << car->transform().position().x << " y "
                        << car->transform().position().y;
  }
}
