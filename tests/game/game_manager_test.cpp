/*
 * Runs the play controller inside a scene assembled in code and checks how it picks a level and
 * vehicle, ends a level, pauses, leaves for other scenes, adds up earnings and asks for ads. A
 * test first stores its choices in Prefs, then calls build, which registers and opens the scene,
 * finds the controller and normally steps one frame. After that it calls the controller directly,
 * steps more frames where an effect needs them, and reads the result from the controller, the
 * scene tree, Prefs or the engine. The choices must be stored before build, because the controller
 * settles on its level and vehicle as the scene starts.
 */
#include "game/ads/Admob.h"
#include "game/economy/EconomyManager.h"
#include "fixture.h"
#include "platform/ads/ads_system.h"
#include "platform/engine/registry_fields.h"
#include "game/play/GameManager.h"

using pf::Prefs;
using Status = LevelManager::LevelStatus;

namespace {
// A small play scene built in code: two levels, two vehicles, a pause panel and a loading screen.
struct PlayFixture : GameFixture {
  // Looked up again by each build, so a test that builds once per row works on the current scene's
  // controller.
  GameManager* gm = nullptr;
  // Opens the scene; firstFrame = false leaves the controller created but not yet stepped, so a
  // test can set the outcome flags before the controller's first frame checks them.
  void build(bool testMode = false, float levelTime = 60, bool firstFrame = true) {
    // The captures are copies, so testMode and levelTime stay valid whenever the engine runs this
    // function, even after build has returned.
    engine.registerScene("Mini Play",
                         {"", [=](pf::Scene& s) {
                            auto* levels = s.createRoot("Levels");
                            auto* vehicles = s.createRoot("Vehicles");
                            auto* pause = s.createRoot("Pause");
                            pause->setActive(false);
                            auto* loading = s.createRoot("Loading");
                            loading->setActive(false);
                            std::vector<pf::Ref<pf::SceneObject>> lv, vv;
                            for (int i = 0; i < 2; ++i) {
                              auto* l = levels->createChild("Level " + std::to_string(i + 1));
                              // Levels and vehicles start inactive, so one found active later was
                              // switched on by the controller.
                              l->setActive(false);
                              auto* spawn = l->createChild("Spawn");
                              // The x position tells the spawn points apart: 0 for Level 1 and 10
                              // for Level 2.
                              spawn->transform().setPosition({float(i) * 10, 0.5f, 3});
                              auto* lm = l->addBehaviour<LevelManager>();
                              lm->levelNo = i + 1;
                              lm->levelTotalTime = levelTime;
                              lm->playerTotalHealth = 3;
                              lm->spawnPoint = spawn;
                              lv.push_back(l);
                              auto* v = vehicles->createChild("Car " + std::to_string(i + 1));
                              v->setActive(false);
                              vv.push_back(v);
                            }
                            auto* g = s.createRoot("GameManager")->addBehaviour<GameManager>();
                            g->testMode = testMode;
                            g->Levels = lv;
                            g->Vehicles = vv;
                            g->PauseDialogue = pause;
                            g->Loading = loading;
                          }});
    // A fatal assertion can only be used in a function returning void, which is why build hands
    // the controller over through gm.
    ASSERT_TRUE(engine.openScene("Mini Play"));
    gm = engine.findObjectOfType<GameManager>();
    if (firstFrame) frames(1);
  }
  // Needs a controller that has already chosen its level, so the tests read it after at least one
  // frame.
  Status status() { return gm->levelManager->levelStatus; }
};
}  // namespace

TEST_F(PlayFixture, StoredChoiceIsActivatedAndPlacedOnTheSpawnPoint) {
  Prefs::setInt("Level", 2);
  Prefs::setInt("Vehicle", 2);
  build();
  EXPECT_TRUE(active("Levels/Level 2"));
  EXPECT_FALSE(active("Levels/Level 1"));
  EXPECT_TRUE(active("Vehicles/Car 2"));
  EXPECT_FALSE(active("Vehicles/Car 1"));
  // Stored numbers count from 1, so level 2 is index 1, whose spawn point has x = 10; the other
  // level would give 0.
  EXPECT_NEAR(gm->vehicle->transform().position().x, 10, 1e-4);
  EXPECT_EQ(gm->levelManager->playerCurrentHealth, 3);
}

TEST_F(PlayFixture, OutOfRangeStoredNumbersFallBackToTheFirstWithoutTouchingTheStore) {
  Prefs::setInt("Level", 9);
  Prefs::setInt("Vehicle", 0);
  build();
  EXPECT_TRUE(active("Levels/Level 1"));
  EXPECT_TRUE(active("Vehicles/Car 1"));
  // The defaults differ from the stored numbers, so a deleted key would show: a missing "Vehicle"
  // would read -1, not 0.
  EXPECT_EQ(Prefs::getInt("Level", 0), 9);
  EXPECT_EQ(Prefs::getInt("Vehicle", -1), 0);
}

TEST_F(PlayFixture, AbsentChoicesPlayTheFirstLevelWithTheFirstVehicle) {
  build();
  EXPECT_TRUE(active("Levels/Level 1"));
  EXPECT_FALSE(active("Levels/Level 2"));
  EXPECT_TRUE(active("Vehicles/Car 1"));
  EXPECT_FALSE(active("Vehicles/Car 2"));
  EXPECT_EQ(gm->levelManager->levelNo, 1);
}

TEST_F(PlayFixture, TestModeOverwritesTheStoredChoice) {
  Prefs::setInt("Level", 2);
  build(true);
  EXPECT_TRUE(active("Levels/Level 1"));
  EXPECT_EQ(Prefs::getInt("Level", 0), 1);
  // "Vehicle" was never stored here, so reading 1 instead of the default 0 shows that test mode
  // wrote it.
  EXPECT_EQ(Prefs::getInt("Vehicle", 0), 1);
}

TEST_F(PlayFixture, EndCheckCases) {
  struct Row {
    const char* name;
    float levelTime;
    std::function<void(GameManager&)> before;
    Status expected;
    bool duringPlay = false;  // after the first frame (damage is taken while playing)
  };
  std::vector<Row> rows = {
      {"zero time ends at once as time up", 0, [](GameManager&) {}, Status::TimeUp},
      {"complete and time up in one frame: complete", 0,
       [](GameManager& g) { g.levelComplete = true; }, Status::Complete},
      {"complete and game over together: complete", 60,
       [](GameManager& g) {
         g.gameOver = true;
         g.levelComplete = true;
       },
       Status::Complete},
      {"game over alone: fail", 60, [](GameManager& g) { g.gameOver = true; }, Status::Fail},
      {"hitDamage down to exactly 0 fails", 60, [](GameManager& g) { g.hitDamage(3); },
       Status::Fail, true},
      {"hitDamage leaving 1 keeps playing", 60, [](GameManager& g) { g.hitDamage(2); },
       Status::Playing, true},
      // Health stops at the bottom of its range instead of wrapping round to a full bar.
      {"hitDamage of INT32_MAX twice fails", 60,
       [](GameManager& g) {
         // Two calls are needed to reach the overflow: 3 - INT32_MAX is -2147483644, which still
         // fits, but taking INT32_MAX off again would wrap to 5. In the INT32_MIN row a single
         // call is enough, as 3 + 2147483648 would wrap to a negative health and fail the level.
         g.hitDamage(INT32_MAX);
         g.hitDamage(INT32_MAX);
       },
       Status::Fail, true},
      {"a negative hitDamage of INT32_MIN does not wrap", 60,
       [](GameManager& g) { g.hitDamage(INT32_MIN); }, Status::Playing, true},
  };
  for (auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Every row starts from an empty store, so nothing saved during one row can steer the next.
    Prefs::deleteAll();
    engine.registerScene("Mini Play", {});
    // The flags go in before the controller's frame, as another behaviour would set them.
    build(false, row.levelTime, row.duringPlay);
    // Rows with duringPlay set have had their first frame by now, so damage comes off the full
    // health of 3: 3 leaves 0 and fails, 2 leaves 1 and plays on.
    row.before(*gm);
    frames(1);
    EXPECT_EQ(status(), row.expected);
    // A level still being played would rightly end on the gameOver set below, so these rows stop
    // here.
    if (row.expected == Status::Playing) continue;
    // Ends once: later changes do nothing.
    gm->gameOver = true;
    frames(1);
    // For the Complete and TimeUp rows, a second end check would turn the result into Fail.
    EXPECT_EQ(status(), row.expected);
  }
}

TEST_F(PlayFixture, PauseFreezesTheCountdownAndHomeRestoresTimeScale) {
  build();
  float t0 = gm->time;
  gm->Pause();
  EXPECT_TRUE(active("Pause"));
  frames(30);
  // Exact equality is meant: a paused countdown must not move at all, not even by a rounding
  // error.
  EXPECT_EQ(gm->time, t0);
  EXPECT_EQ(engine.timeScale(), 0);
  gm->Home();
  EXPECT_TRUE(active("Loading"));
  // The time scale belongs to the engine, not the scene, so a 0 left by Pause would carry over
  // into the next scene.
  EXPECT_EQ(engine.timeScale(), 1);
  EXPECT_EQ(Prefs::getString("State"), "MainMenu");
  frames(1);
  EXPECT_EQ(engine.scene().name(), "Selection");
}

TEST_F(PlayFixture, NextWritesLevelSelectionAndResumeRestartsTheClock) {
  build();
  gm->Pause();
  gm->Resume();
  EXPECT_FALSE(active("Pause"));
  float t0 = gm->time;
  frames(60);
  // Sixty frames make one second of play; the tolerance covers the rounding of sixty small
  // subtractions.
  EXPECT_NEAR(gm->time, t0 - 1.0f, 1e-3);
  gm->Next();
  EXPECT_EQ(Prefs::getString("State"), "LevelSelection");
  frames(1);
  EXPECT_EQ(engine.scene().name(), "Selection");
}

TEST_F(PlayFixture, CoinsReachTheWalletAndSumsStopAtTheTop) {
  build();
  EconomyManager* wallet = EconomyManager::Instance();
  ASSERT_TRUE(wallet);
  // The wallet is compared with its earlier value, so the test does not depend on it starting
  // empty.
  int before = wallet->TempPoints;
  gm->AddCoin(5);
  gm->AddCash(5);
  EXPECT_EQ(gm->totalPoints, 5);
  EXPECT_EQ(gm->totalEarning, 5);
  // Two amounts of 5 went in but the wallet rises by 5, not 10, so only one of the two calls feeds
  // it.
  EXPECT_EQ(wallet->TempPoints, before + 5);  // the level's points reach the wallet
  // Sums past the 32-bit top stay there instead of wrapping round to a negative figure.
  gm->AddCoin(INT32_MAX);
  // Both totals already hold 5, so a plain 32-bit sum would wrap to -2147483644.
  gm->AddCash(INT32_MAX);
  EXPECT_EQ(gm->totalPoints, INT32_MAX);
  EXPECT_EQ(gm->totalEarning, INT32_MAX);
  EXPECT_EQ(wallet->TempPoints, INT32_MAX);
}

// Pause and Next offer an interstitial ad; Home and Restart do not.
TEST_F(PlayFixture, PauseAndNextAskForAnInterstitialHomeAndRestartDoNot) {
  struct Row {
    const char* name;
    std::function<void(GameManager&)> op;
    int shows;
  };
  const Row rows[] = {{"Pause", [](GameManager& g) { g.Pause(); }, 1},
                      {"Next", [](GameManager& g) { g.Next(); }, 1},
                      {"Home", [](GameManager& g) { g.Home(); }, 0},
                      {"Restart", [](GameManager& g) { g.Restart(); }, 0}};
  auto* ads = pf::ads::adsSystem();
  ASSERT_TRUE(ads);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    engine.registerScene("Mini Play", {});
    build();
    ASSERT_TRUE(Admob::Instance());
    frames(120);  // the interstitial has loaded
    // The request counter keeps running across rows, so each row compares against its own starting
    // count.
    int shows = ads->sim().showRequests;
    r.op(*gm);
    EXPECT_EQ(ads->sim().showRequests - shows, r.shows);
    // The Pause row leaves the time scale at 0; it goes back to 1 so that time runs again before
    // the next row.
    engine.setTimeScale(1);
    frames(400);  // any ad shown runs out and closes; the scene load goes through
  }
}
