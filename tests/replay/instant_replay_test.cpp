// Instant replay from the results: the run plays again in a fresh copy of the level, at the
// chosen speed, and as a viewing it pays, unlocks, writes, records and shows nothing for good.
#include <filesystem>

#include "../game/fixture.h"
#include "game/economy/SaveLoadVehiclesData.h"
#include "game/play/GameManager.h"
#include "game/play/InstantReplay.h"
#include "game/play/LevelCompleteDialogue.h"
#include "game/play/OrbitCamera.h"
#include "game/play/ParkingProgressBar.h"
#include "game/play/RunRecorder.h"
#include "game/ui/StarsFX.h"
#include "game/vehicles/Autopilot.h"
#include "platform/ui/controls.h"
#include "platform/ui/minimap.h"
#include "platform/ui/ui_system.h"

namespace fs = std::filesystem;

namespace {

std::string bytesOf(const std::string& path) {
  std::string out;
  pf::readWholeFile(path, out);
  return out;
}

bool logHas(const std::string& prefix) {
  for (auto& l : pf::Log::lines())
    if (l.text.rfind(prefix, 0) == 0) return true;
  return false;
}

struct InstantReplayTest : GameFixture {
  pf::RunRecording recorded;
  int total = 0;

  GameManager* gm() { return engine.findObjectOfType<GameManager>(); }

  // Level 2 by its autopilot, engaged after `idle` frames; with `pause`, Escape pauses it for a
  // second on the way (the pause asks for an interstitial, which a replay must not show).
  void play(bool pause, int idle = 0) {
    pf::Prefs::setInt("Level", 2);
    pf::Prefs::setInt("Vehicle", 1);
    pf::Prefs::setInt("Cash", 100);
    pf::Prefs::setString("Controls", "Steering");  // no control-scheme prompt in the pause panel
    ASSERT_TRUE(engine.openScene("Game Play"));
    frames(2 + idle);
    GameManager* g = gm();
    g->levelManager->get<Autopilot>()->Engage();
    // The second Escape waits for the interstitial to close: the ad owns the keys while it is up.
    int resumeAt = -1;
    for (int f = 0; f < 200 * 60 && !g->pauseUpdate; ++f) {
      if (pause && (f == 100 || f == resumeAt)) engine.input().queueKey(pf::Key::Escape, true);
      if (pause && (f == 101 || f == resumeAt + 1)) engine.input().queueKey(pf::Key::Escape, false);
      if (pause && resumeAt < 0 && f >= 160 && !active("/Ad Screen")) resumeAt = f + 1;
      engine.step(1.0 / 60);
    }
    ASSERT_TRUE(g->pauseUpdate);
    recorded = g->recorder.run();
    total = g->levelCompleteDialogue->total;
    ASSERT_EQ(recorded.outcome, pf::RunOutcome::Complete);
    ASSERT_GT(total, 0);
  }
  // Real frames through the replay's pacing until it is over (or gives up); returns how many.
  int watchToEnd(int maxFrames = 20000) {
    int n = 0;
    for (; n < maxFrames && (n == 0 || InstantReplay::playing()); ++n)
      InstantReplay::frame(engine, 1.0 / 60);
    return n;
  }
  std::vector<std::string> runFiles() {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(RunRecorder::folder(), ec))
      out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  pf::Vec2 centreOf(const std::string& path) {
    auto* rt = engine.find(path)->get<pf::RectTransform>();
    return rt->computeRect().screenCenter();
  }
};

}  // namespace

TEST_F(InstantReplayTest, AViewingPaysUnlocksWritesRecordsAndShowsNothing) {
  play(true);
  const std::string prefsBefore = bytesOf(pf::Prefs::filePath());
  const int cash = pf::Prefs::getInt("Cash"), unlocked = pf::Prefs::getInt("UnlockedLevels");
  const auto runsBefore = runFiles();
  ASSERT_FALSE(prefsBefore.empty());
  const int stars = gm()->levelCompleteDialogue->stars;
  ASSERT_GE(stars, 1);
  ASSERT_EQ(pf::Prefs::getInt("Stars2"), stars);

  pf::Log::clear();
  ASSERT_TRUE(engine.scriptClick("/Canvas/Results/Replay Button"));
  EXPECT_TRUE(InstantReplay::watching());
  // The minimap of the replay's level follows the replayed vehicle.
  for (int i = 0; i < 30; ++i) InstantReplay::frame(engine, 1.0 / 60);
  auto* map = engine.find("/Canvas/MiniMap")->get<pf::MiniMap>();
  EXPECT_TRUE(map->object().activeInHierarchy() && map->hasLayer());
  EXPECT_EQ(map->target.get(), gm()->vehicle.get());
  watchToEnd();

  // The run came out again inside the replay: the bay completed the level there, to the same
  // final pose, and the replayed pause asked for an ad that was not shown.
  EXPECT_TRUE(logHas("Level ended: Complete"));
  EXPECT_EQ(poseHashOf(gm()->vehicle->transform()), recorded.poseHash);
  EXPECT_TRUE(logHas("No ad during a replay"));
  EXPECT_FALSE(InstantReplay::watching());

  // Nothing paid, unlocked or written, no recording of the replay.
  EXPECT_EQ(bytesOf(pf::Prefs::filePath()), prefsBefore);
  EXPECT_EQ(pf::Prefs::getInt("Cash"), cash);
  EXPECT_EQ(pf::Prefs::getInt("UnlockedLevels"), unlocked);
  EXPECT_EQ(runFiles(), runsBefore);

  // The results again: the same total, and no second reward for the same run.
  EXPECT_TRUE(active("/Canvas/Results/Card"));
  EXPECT_EQ(gm()->levelCompleteDialogue->total, total);
  EXPECT_EQ(engine.find("/Canvas/Results/Card/Complete Banner")->get<StarsFX>()->Stars, stars);
  EXPECT_FALSE(active("/Canvas/Results/Reward Video Button"));
  EXPECT_FALSE(active("/Canvas/Replay/Bar"));
  // The stopped level stays stopped.
  pf::Vec3 at = gm()->vehicle->transform().position();
  for (int i = 0; i < 120; ++i) InstantReplay::frame(engine, 1.0 / 60);
  EXPECT_EQ(gm()->vehicle->transform().position().z, at.z);
  EXPECT_EQ(pf::Prefs::getInt("Cash"), cash);

  // Leaving from these results is ordinary again: the next screen is stored.
  ASSERT_TRUE(engine.scriptClick("/Canvas/Results/Card/Next Button"));
  frames(3);
  EXPECT_EQ(pf::Prefs::getString("State"), "LevelSelection");
  EXPECT_NE(bytesOf(pf::Prefs::filePath()).find("LevelSelection"), std::string::npos);
}

TEST_F(InstantReplayTest, SpeedPauseAndCamerasLeaveTheRunAsItWas) {
  play(false);
  const size_t frames = recorded.frameTimes.size();
  ASSERT_TRUE(engine.scriptClick("/Canvas/Results/Replay Button"));
  InstantReplay::frame(engine, 1.0 / 60);  // the level opens for the replay
  ASSERT_TRUE(InstantReplay::playing());
  EXPECT_TRUE(active("/Canvas/Replay/Bar"));
  EXPECT_FALSE(active("/Canvas/Pause Button"));

  auto played = [&](int realFrames) {
    size_t before = InstantReplay::framesPlayed();
    for (int i = 0; i < realFrames; ++i) InstantReplay::frame(engine, 1.0 / 60);
    return InstantReplay::framesPlayed() - before;
  };
  EXPECT_EQ(played(30), 30u);  // 1x
  // The player's keys are the replay's: Space pauses it (and is no handbrake for the car).
  engine.input().queueKey(pf::Key::Space, true);
  EXPECT_EQ(played(1), 0u);
  engine.input().queueKey(pf::Key::Space, false);
  EXPECT_TRUE(InstantReplay::paused());
  EXPECT_EQ(played(60), 0u);
  EXPECT_EQ(
      pf::Engine::current().find("/Canvas/Replay/Bar/Pause Button/Label")->get<pf::Text>()->text,
      "PLAY");
  InstantReplay::setPaused(false);
  InstantReplay::slower();
  InstantReplay::slower();
  EXPECT_EQ(InstantReplay::speed(), 0.25f);
  EXPECT_NEAR(double(played(40)), 10, 1);
  // A tap on the on-screen faster button, three times: 0.5x, 1x, 2x.
  for (int i = 0; i < 3; ++i) {
    pf::Vec2 at = centreOf("/Canvas/Replay/Bar/Faster Button");
    engine.input().queuePointer({pf::PointerKind::Down, 0, at});
    engine.input().queuePointer({pf::PointerKind::Up, 0, at});
    InstantReplay::frame(engine, 1.0 / 60);
  }
  EXPECT_EQ(InstantReplay::speed(), 2.0f);
  EXPECT_EQ(engine.find("/Canvas/Replay/Bar/Speed")->get<pf::Text>()->text, "2x");
  InstantReplay::faster();
  EXPECT_EQ(played(20), 80u);  // 4x
  // The orbit camera circles the replayed car; back to the chase camera the director's view.
  InstantReplay::setOrbit(true);
  auto* orbit = engine.findObjectOfType<OrbitCamera>(true);
  ASSERT_NE(orbit, nullptr);
  EXPECT_TRUE(orbit->object().activeInHierarchy());
  EXPECT_EQ(orbit->target.get(), gm()->vehicle.get());
  played(10);
  InstantReplay::setOrbit(false);
  EXPECT_FALSE(orbit->object().activeInHierarchy());

  int left = watchToEnd();
  EXPECT_LT(left, int(frames) / 4 + 10);  // the rest at 4x
  EXPECT_EQ(poseHashOf(gm()->vehicle->transform()), recorded.poseHash) << "every frame played";
}

TEST_F(InstantReplayTest, BackToTheResultsPartWayAndWatchAgain) {
  play(false);
  ASSERT_TRUE(engine.scriptClick("/Canvas/Results/Replay Button"));
  for (int i = 0; i < 200; ++i) InstantReplay::frame(engine, 1.0 / 60);
  ASSERT_TRUE(InstantReplay::playing());
  engine.input().queueKey(pf::Key::Escape, true);
  InstantReplay::frame(engine, 1.0 / 60);
  engine.input().queueKey(pf::Key::Escape, false);
  EXPECT_FALSE(InstantReplay::watching());
  EXPECT_TRUE(active("/Canvas/Results/Card"));
  EXPECT_FALSE(active("/Canvas/Pause"));
  EXPECT_EQ(gm()->levelCompleteDialogue->total, total);
  EXPECT_EQ(engine.find("/Canvas/Results/Card/Total/Value")->get<pf::Text>()->text,
            std::to_string(total));
  // Half way, the car stands where the replay left it: nothing finishes the level later.
  pf::Vec3 at = gm()->vehicle->transform().position();
  pf::Log::clear();
  for (int i = 0; i < 600; ++i) InstantReplay::frame(engine, 1.0 / 60);
  EXPECT_EQ(gm()->vehicle->transform().position().z, at.z);
  EXPECT_FALSE(logHas("Level ended"));

  // The same run again from these results, to its end.
  ASSERT_TRUE(engine.scriptClick("/Canvas/Results/Replay Button"));
  watchToEnd();
  EXPECT_EQ(poseHashOf(gm()->vehicle->transform()), recorded.poseHash);
  EXPECT_EQ(gm()->levelCompleteDialogue->total, total);
}

// The results of a run that is not the level's best offer the kept best run (B or the button),
// driven with the upgrades it had; its own results and its own REPLAY come back after it.
TEST_F(InstantReplayTest, TheResultsPlayTheLevelsBestRunAndComeBack) {
  // The garage's record drives the car, with its upgrades.
  auto info = std::make_shared<VehicleInfo>();
  info->AccelerationValue = info->TopSpeedValue = info->BrakingValue = 70;
  SaveLoadVehiclesData::vehiclesInfo = {info};
  play(false);
  const pf::RunRecording best = recorded;
  EXPECT_FALSE(active("/Canvas/Results/Best Run Button")) << "this run is the best";

  // A slower run, two upgrades later.
  info->UpgradeNo = 2;
  play(false, 10 * 60);
  ASSERT_EQ(recorded.upgrades, 2);
  ASSERT_LT(recorded.timeLeft, best.timeLeft);
  const pf::RunRecording slower = recorded;
  ASSERT_TRUE(active("/Canvas/Results/Best Run Button"));
  info->UpgradeNo = 3;  // bought since
  frames(2);            // the results' start hook has its say
  pf::Prefs::flush();
  const std::string prefsBefore = bytesOf(pf::Prefs::filePath());

  engine.input().queueKey(pf::Key::B, true);
  InstantReplay::frame(engine, 1.0 / 60);
  engine.input().queueKey(pf::Key::B, false);
  ASSERT_TRUE(InstantReplay::watching());
  EXPECT_TRUE(InstantReplay::watchingBest());
  for (int i = 0; i < 5; ++i) InstantReplay::frame(engine, 1.0 / 60);
  EXPECT_EQ(engine.find("/Canvas/Replay/Bar/Title")->get<pf::Text>()->text, "BEST RUN");
  watchToEnd();
  EXPECT_EQ(poseHashOf(gm()->vehicle->transform()), best.poseHash);
  // The slower run's results again, still offering the best run, and nothing written.
  EXPECT_TRUE(active("/Canvas/Results/Card"));
  EXPECT_EQ(gm()->levelCompleteDialogue->total, total);
  EXPECT_TRUE(active("/Canvas/Results/Best Run Button"));
  EXPECT_EQ(bytesOf(pf::Prefs::filePath()), prefsBefore);

  // REPLAY is still the slower run, with the two upgrades it had.
  ASSERT_TRUE(engine.scriptClick("/Canvas/Results/Replay Button"));
  EXPECT_FALSE(InstantReplay::watchingBest());
  for (int i = 0; i < 5; ++i) InstantReplay::frame(engine, 1.0 / 60);
  EXPECT_EQ(engine.find("/Canvas/Replay/Bar/Title")->get<pf::Text>()->text, "REPLAY");
  watchToEnd();
  EXPECT_EQ(poseHashOf(gm()->vehicle->transform()), slower.poseHash);
  SaveLoadVehiclesData::vehiclesInfo.clear();
}

TEST_F(InstantReplayTest, LeavingWhileTheBayCountsLeavesNoBarOverTheResults) {
  play(false);
  ASSERT_TRUE(engine.scriptClick("/Canvas/Results/Replay Button"));
  auto counting = [&] { return !engine.findObjectsOfType<ParkingProgressBar>().empty(); };
  for (int i = 0; i < 20000 && InstantReplay::watching() && !counting(); ++i)
    InstantReplay::frame(engine, 1.0 / 60);
  ASSERT_TRUE(counting()) << "the replay never reached the bay";
  engine.input().queueKey(pf::Key::Escape, true);
  InstantReplay::frame(engine, 1.0 / 60);
  engine.input().queueKey(pf::Key::Escape, false);
  EXPECT_TRUE(active("/Canvas/Results/Card"));
  EXPECT_FALSE(counting());
}

// A viewing jumps the time the run stood paused: the recording keeps every frame, the viewing
// plays the paused ones at once and never draws the pause panel or the help panel.
TEST_F(InstantReplayTest, AViewingJumpsTheTimeTheRunStoodPaused) {
  play(true);
  size_t pausedFrames = 0;
  ASSERT_TRUE(engine.scriptClick("/Canvas/Results/Replay Button"));
  InstantReplay::frame(engine, 1.0 / 60);  // the level opens for the replay
  int n = 0;
  bool panelSeen = false;
  for (; n < 20000 && InstantReplay::playing(); ++n) {
    InstantReplay::frame(engine, 1.0 / 60);
    if (GameManager* g = gm(); g && g->gamePause) ++pausedFrames;
    panelSeen = panelSeen || active("/Canvas/Pause Dialogue");
  }
  EXPECT_LT(n, int(recorded.frameTimes.size()) - 60) << "the paused second and more was jumped";
  EXPECT_EQ(pausedFrames, 0u) << "no real frame ends paused";
  EXPECT_FALSE(panelSeen);
  EXPECT_TRUE(logHas("Level ended: Complete"));
  EXPECT_EQ(poseHashOf(gm()->vehicle->transform()), recorded.poseHash) << "every frame played";
}
