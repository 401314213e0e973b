// The autopilot drives every shipped level to its end: each level's authored route must complete the
// level within its time limit, which is what keeps the levels provably solvable.
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "../game/fixture.h"
#include "app/runner.h"
#include "play/GameManager.h"
#include "vehicles/Autopilot.h"

using pf::Prefs;

namespace {

struct Drive {
  std::string file;
  int level = 0, vehicle = 1;
  float timeLimit = 0;
};

nlohmann::json readJson(const std::string& path) {
  std::ifstream in(path);
  return nlohmann::json::parse(in, nullptr, false);
}

std::vector<Drive> everyLevel() {
  std::vector<std::string> files;
  for (auto& f : std::filesystem::directory_iterator(PC_SOURCE_DIR "/content/levels"))
    if (f.path().extension() == ".json") files.push_back(f.path().string());
  std::sort(files.begin(), files.end());
  std::vector<Drive> out;
  for (auto& f : files) {
    nlohmann::json j = readJson(f);
    out.push_back({std::filesystem::path(f).filename().string(), j.value("levelNo", 0), 1, j.value("time", 120.0f)});
  }
  return out;
}

std::string caseName(const testing::TestParamInfo<Drive>& p) {
  return "Level" + std::to_string(p.param.level) + "Vehicle" + std::to_string(p.param.vehicle);
}

struct AutopilotRun : GameFixture, testing::WithParamInterface<Drive> {};

}  // namespace

TEST_P(AutopilotRun, CompletesTheLevelInTime) {
  const Drive& d = GetParam();
  ASSERT_GT(d.level, 0) << d.file;
  Prefs::setInt("Level", d.level);
  Prefs::setInt("Vehicle", d.vehicle);
  ASSERT_TRUE(engine.openScene("Game Play"));
  frames(2);
  auto* gm = engine.findObjectOfType<GameManager>();
  ASSERT_TRUE(gm && gm->levelManager && gm->vehicle);
  ASSERT_EQ(gm->levelManager->levelNo, d.level);
  auto* pilot = gm->levelManager->get<Autopilot>();
  ASSERT_TRUE(pilot) << d.file << " has no route";
  pilot->Engage();
  int limit = int((d.timeLimit + 5) * 60);
  int f = 0;
  for (; f < limit && !gm->pauseUpdate; ++f) engine.step(1.0 / 60);
  pf::Vec3 at = gm->vehicle->transform().position();
  EXPECT_TRUE(pf::Log::contains("Level ended: Complete"))
      << d.file << ": stopped at (" << at.x << ", " << at.z << ") after " << f / 60.0f << " s, heading for waypoint "
      << pilot->nextWaypoint() << (pilot->arrived() ? ", arrived" : "") << ", health "
      << gm->levelManager->playerCurrentHealth;
  EXPECT_GT(gm->time, 0) << d.file;
  // A clean drive: no hurdle hit on the way.
  EXPECT_EQ(gm->levelManager->playerCurrentHealth, gm->levelManager->playerTotalHealth) << d.file;
  // Once the level is over the controls are the player's again, with nothing left held.
  EXPECT_FALSE(pilot->engaged());
  for (pf::Axis a : {pf::Axis::Steer, pf::Axis::Throttle, pf::Axis::Brake}) EXPECT_EQ(engine.input().axis(a), 0);
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, AutopilotRun, testing::ValuesIn(everyLevel()), caseName);
