// The autopilot drives every shipped level to its end: each level's authored route must complete
// the level within its time limit, which is what keeps the levels provably solvable.
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "../game/fixture.h"
#include "app/runner.h"
#include "platform/render/components.h"
#include "platform/ui/controls.h"
#include "game/play/GameManager.h"
#include "game/vehicles/Autopilot.h"

using pf::Prefs;

namespace {

struct Drive {
  std::string file;
  int level = 0, vehicle = 1;
  float timeLimit = 0;
};
void PrintTo(const Drive& d, std::ostream* os) { *os << d.file << " with vehicle " << d.vehicle; }

nlohmann::json readLevel(const std::string& file) {
  std::ifstream in(file);
  return nlohmann::json::parse(in, nullptr, false);
}

std::vector<std::string> levelFiles() {
  std::vector<std::string> files;
  for (auto& f : std::filesystem::directory_iterator(PC_SOURCE_DIR "/content/levels"))
    if (f.path().extension() == ".json") files.push_back(f.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// Every level with every garage vehicle its "vehicles" list says fits its bays. The sanitizer build
// only drives the first vehicle through the first level of each page.
std::vector<Drive> everyLevel() {
  std::vector<Drive> out;
  for (auto& f : levelFiles()) {
    nlohmann::json j = readLevel(f);
    int no = j.value("levelNo", 0);
    std::vector<int> vehicles = j.value("vehicles", std::vector<int>{1});
#ifdef PC_FEW_DRIVES
    if (no % 10 != 1) continue;
    vehicles = {1};
#endif
    for (int vehicle : vehicles)
      out.push_back(
          {std::filesystem::path(f).filename().string(), no, vehicle, j.value("time", 120.0f)});
  }
  return out;
}

// One drive per level with the first vehicle.
std::vector<Drive> firstVehicle() {
  std::vector<Drive> out;
  for (const Drive& d : everyLevel())
    if (d.vehicle == 1) out.push_back(d);
  return out;
}

std::string caseName(const testing::TestParamInfo<Drive>& p) {
  return "Level" + std::to_string(p.param.level) + "Vehicle" + std::to_string(p.param.vehicle);
}

struct AutopilotFixture : GameFixture {
  GameManager* gm = nullptr;
  Autopilot* pilot = nullptr;

  // Opens the play scene on a level and vehicle; the autopilot is that level's.
  void play(int level, int vehicle) {
    ASSERT_TRUE(openLevel(level, vehicle));
    frames(2);
    closeHelp();
    gm = engine.findObjectOfType<GameManager>();
    ASSERT_TRUE(gm && gm->levelManager && gm->vehicle);
    ASSERT_EQ(gm->levelManager->levelNo, level);
    pilot = gm->levelManager->get<Autopilot>();
    ASSERT_TRUE(pilot) << "level " << level << " has no route";
  }
  // Frames until the level ends or the pilot has stood in its last waypoint for a while.
  int runUntilDone(float seconds) {
    int f = 0, held = 0, underAd = 0;
    for (; f < int(seconds * 60) && !gm->pauseUpdate && held < 300; ++f) {
      engine.step(1.0 / 60);
      held = pilot->arrived() ? held + 1 : 0;
      // An interstitial holds the level still while it is up: those frames are not the drive's.
      pf::SceneObject* ad = engine.find("/Ad Screen");
      if (ad && ad->activeInHierarchy() && underAd++ < 60 * 30) --f;
    }
    return f;
  }
  pf::Vec3 vehicleAt() const { return gm->vehicle->transform().position(); }
};

struct AutopilotRun : AutopilotFixture, testing::WithParamInterface<Drive> {};

}  // namespace

TEST_P(AutopilotRun, CompletesTheLevelInTime) {
  const Drive& d = GetParam();
  ASSERT_GT(d.level, 0) << d.file;
  ASSERT_NO_FATAL_FAILURE(play(d.level, d.vehicle));
  pilot->Engage();
  int f = runUntilDone(d.timeLimit + 5);
  pf::Vec3 at = vehicleAt();
  EXPECT_TRUE(pf::Log::contains("Level ended: Complete"))
      << d.file << ": stopped at (" << at.x << ", " << at.z << ") after " << f / 60.0f
      << " s, heading for waypoint " << pilot->nextWaypoint()
      << (pilot->arrived() ? ", arrived" : "");
  EXPECT_GT(gm->time, 0) << d.file;
  // A clean drive: no hurdle hit on the way.
  EXPECT_EQ(gm->levelManager->playerCurrentHealth, gm->levelManager->playerTotalHealth) << d.file;
  // Once the level is over the controls are the player's again, with nothing left held.
  EXPECT_FALSE(pilot->engaged());
  for (pf::Axis a : {pf::Axis::Steer, pf::Axis::Throttle, pf::Axis::Brake})
    EXPECT_EQ(engine.input().axis(a), 0) << int(a);
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, AutopilotRun, testing::ValuesIn(everyLevel()), caseName);

using Autopilot_ = AutopilotFixture;

TEST_F(Autopilot_, DoesNothingUntilEngaged) {
  ASSERT_NO_FATAL_FAILURE(play(1, 1));
  pf::Vec3 start = vehicleAt();
  frames(120);
  pf::Vec3 moved = vehicleAt() - start;
  EXPECT_LT(std::hypot(moved.x, moved.z), 0.05f);
  EXPECT_FALSE(pilot->engaged());
  EXPECT_EQ(engine.input().axis(pf::Axis::Throttle), 0);
}

// Leaving the level mid-drive (restart, home) must not leave the pedal down in the next scene.
TEST_F(Autopilot_, LetsGoWhenTheSceneChangesMidDrive) {
  ASSERT_NO_FATAL_FAILURE(play(1, 1));
  pilot->Engage();
  frames(60);
  ASSERT_GT(engine.input().axis(pf::Axis::Throttle), 0);
  ASSERT_TRUE(engine.openScene("Selection"));
  frames(2);
  for (pf::Axis a : {pf::Axis::Steer, pf::Axis::Throttle, pf::Axis::Brake})
    EXPECT_EQ(engine.input().axis(a), 0) << int(a);
}

// The bus (10.5 m) cannot complete level 1: its bay is sized for cars, so the bay's sensors never
// see the bus's nose and tail together. It still has to follow the route and stop where it ends.
TEST_F(Autopilot_, BusFollowsLevelOneIntoTheBay) {
  ASSERT_NO_FATAL_FAILURE(play(1, 6));
  pilot->Engage();
  runUntilDone(90);
  ASSERT_TRUE(pilot->arrived());
  EXPECT_LT(pf::distance(vehicleAt(), pilot->route.back()), 0.5f);
  EXPECT_FALSE(pf::Log::contains("Level ended"));
  EXPECT_EQ(gm->levelManager->playerCurrentHealth, gm->levelManager->playerTotalHealth);
}

// Same level, same inputs: it stops in the same place, bit for bit, after a reload. The engine's
// fixed-step phase carries over a scene load, so each drive starts it from zero.
TEST_F(Autopilot_, DrivesTheSameWayEveryTime) {
  std::vector<pf::Vec3> stops;
  for (int i = 0; i < 2; ++i) {
    ASSERT_NO_FATAL_FAILURE(play(10, 1));
    engine.setFixedStepPhase(0);
    pilot->Engage();
    for (int f = 0; f < 60 * 60 && !pilot->arrived(); ++f) frames(1);
    ASSERT_TRUE(pilot->arrived());
    stops.push_back(vehicleAt());
  }
  EXPECT_EQ(stops[0], stops[1]);
}

TEST_F(Autopilot_, RunnerEventEngagesTheLevelsAutopilot) {
  struct Case {
    const char* script;
    const char* error;  // "" when the script runs
  };
  const Case cases[] = {
      {R"({"frames": 2, "events": [{"at": 0, "autopilot": true}]})", ""},
      {R"({"frames": 2, "events": [{"at": 0, "autopilot": 1}]})", "must be true or false"},
      {R"({"frames": 2, "scene": "Selection", "events": [{"at": 0, "autopilot": true}]})",
       "has no autopilot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    nlohmann::json script;
    std::string err = pc::parseScript(c.script, script);
    if (err.empty()) {
      if (script.value("scene", "") == "Selection") {
        ASSERT_TRUE(engine.openScene("Selection"));
      } else {
        ASSERT_NO_FATAL_FAILURE(play(2, 1));
      }
      pc::RunResult r = pc::runScript(engine, script);
      err = r.error;
    }
    if (*c.error) {
      EXPECT_NE(err.find(c.error), std::string::npos) << err;
    } else {
      EXPECT_EQ(err, "");
      EXPECT_TRUE(pilot && pilot->engaged());
    }
  }
}

// Level 5 ends at its finish line; crossing it hides the marker that carries the "Player"
// collider, not the car itself.
TEST_F(Autopilot_, LevelFiveEndsAtTheFinishLine) {
  ASSERT_NO_FATAL_FAILURE(play(5, 1));
  ASSERT_TRUE(gm->levelManager->object().find("Pieces/FinishLine"));
  pilot->Engage();
  runUntilDone(120);
  EXPECT_TRUE(pf::Log::contains("Level ended: Complete"));
  EXPECT_GT(gm->time, 0);
  EXPECT_TRUE(gm->vehicle->activeInHierarchy());
  pf::SceneObject* marker = gm->vehicle->find("Finish Marker");
  ASSERT_TRUE(marker);
  EXPECT_FALSE(marker->activeSelf());
}

// A night level brings its sky; the next day level opened after it has the day sky again.
TEST_F(Autopilot_, LevelsBringTheirOwnSky) {
  const float daySun = pf::Environment::day().sunIntensity;
  ASSERT_NO_FATAL_FAILURE(play(21, 1));
  EXPECT_EQ(pf::RenderSettings::environment().sunIntensity, pf::Environment::night().sunIntensity);
  EXPECT_NE(pf::Environment::night().sunIntensity, daySun);
  ASSERT_NO_FATAL_FAILURE(play(1, 1));
  EXPECT_EQ(pf::RenderSettings::environment().sunIntensity, daySun);
}

// A rain level rains whatever weather the player chose; the next dry level does not.
TEST_F(Autopilot_, RainLevelsBringTheirRain) {
  auto raining = [] {
    for (pf::WeatherParticles* w : pf::WeatherParticles::active())
      if (w->isActiveAndEnabled() && w->weatherKind() == pf::Weather::Kind::Rain) return true;
    return false;
  };
  Prefs::deleteKey("Weather");
  ASSERT_NO_FATAL_FAILURE(play(22, 1));
  EXPECT_TRUE(raining());
  ASSERT_NO_FATAL_FAILURE(play(1, 1));
  EXPECT_FALSE(raining());
  // A weather the player chose wins over the level's.
  Prefs::setString("Weather", "Sunny");
  ASSERT_NO_FATAL_FAILURE(play(22, 1));
  EXPECT_FALSE(raining());
}

// What ends a level is needed: with its bay's sensors (its last gate, its finish line) gone, the
// same drive that completes it runs out of time instead.
struct WithoutGoal : AutopilotFixture, testing::WithParamInterface<Drive> {};

TEST_P(WithoutGoal, TheLevelCannotBeFinished) {
  const Drive& d = GetParam();
  ASSERT_NO_FATAL_FAILURE(play(d.level, d.vehicle));
  pf::SceneObject& pieces = *gm->levelManager->object().find("Pieces");
  int removed = 0;
  for (auto& piece : pieces.children()) {
    if (pf::SceneObject* front = piece->find("Front Sensor")) {
      front->setActive(false);
      piece->find("Rear Sensor")->setActive(false);
      ++removed;
    } else if (piece->name() == "CheckPoints" && piece->childCount() > 0) {
      piece->child(piece->childCount() - 1)->setActive(false);
      ++removed;
    } else if (piece->name() == "FinishLine") {
      piece->setActive(false);
      ++removed;
    }
  }
  ASSERT_GT(removed, 0) << d.file << " has no bay, gates or finish line";
  pilot->Engage();
  runUntilDone(d.timeLimit + 2);
  EXPECT_FALSE(pf::Log::contains("Level ended: Complete")) << d.file;
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, WithoutGoal, testing::ValuesIn(firstVehicle()), caseName);

// A player's way through the whole game: from the level grid, each level in turn by its button
// (turning the page every ten), played by the autopilot, then the results' next button back to the
// grid. Every level unlocks the next; at the end all are unlocked.
TEST_F(Autopilot_, PlaysEveryLevelInOrderThroughTheGrid) {
#ifdef PC_FEW_DRIVES
  GTEST_SKIP() << "forty levels in a row: the normal build plays them";
#endif
  std::vector<Drive> levels = firstVehicle();
  Prefs::setString("State", "LevelSelection");
  Prefs::setInt("Vehicle", 1);
  ASSERT_TRUE(engine.openScene("Selection"));
  frames(2);
  auto click = [&](const std::string& path) {
    pf::SceneObject* o = engine.find(path);
    ASSERT_TRUE(o && o->activeInHierarchy()) << path;
    o->get<pf::Button>()->click();
  };
  int pagesSeen = 1;
  for (const Drive& d : levels) {
    SCOPED_TRACE(d.file);
    ASSERT_TRUE(active("Canvas/Level Selection"));
    int page = (d.level - 1) / 10 + 1;
    std::string pagePath = "Canvas/Level Selection/Pages/Page " + std::to_string(page);
    // The grid opens on the page of the level last played: turn until this level's page shows.
    for (int turns = 0; !active(pagePath) && turns < 4; ++turns) {
      ASSERT_NO_FATAL_FAILURE(click("Canvas/Level Selection/Next Page"));
      frames(1);
    }
    ASSERT_TRUE(active(pagePath));
    pagesSeen = std::max(pagesSeen, page);
    ASSERT_NO_FATAL_FAILURE(click(pagePath + "/Level " + std::to_string(d.level)));
    ASSERT_TRUE(waitForScene("Game Play"));
    frames(2);
    closeHelp();
    gm = engine.findObjectOfType<GameManager>();
    ASSERT_TRUE(gm && gm->levelManager);
    ASSERT_EQ(gm->levelManager->levelNo, d.level);
    pilot = gm->levelManager->get<Autopilot>();
    ASSERT_TRUE(pilot);
    pf::Log::clear();
    pilot->Engage();
    runUntilDone(d.timeLimit + 5);
    ASSERT_TRUE(pf::Log::contains("Level ended: Complete"));
    frames(60);
    ASSERT_NO_FATAL_FAILURE(click("Canvas/Results/Card/Next Button"));
    ASSERT_TRUE(waitForScene("Selection"));
    frames(2);
  }
  EXPECT_EQ(Prefs::getInt("UnlockedLevels", 0), int(levels.size()));
  EXPECT_EQ(levels.size(), 40u);
  EXPECT_EQ(pagesSeen, 4);
}
