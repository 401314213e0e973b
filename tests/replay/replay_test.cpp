// Level runs are recorded when they end, and replaying a recording through the simulation gives
// the same outcome and the same final pose.
#include <filesystem>
#include <sstream>

#include "../game/fixture.h"
#include "app/replay.h"
#include "game/play/GameManager.h"
#include "game/play/RunRecorder.h"
#include "game/vehicles/Autopilot.h"

namespace fs = std::filesystem;

namespace {

struct Drive {
  int level, vehicle;
};
void PrintTo(const Drive& d, std::ostream* os) {
  *os << "level " << d.level << " vehicle " << d.vehicle;
}

struct ReplayFixture : GameFixture {
  // Drives a level with its autopilot until it ends; returns the recording written.
  std::string drive(int level, int vehicle) {
    pf::Prefs::setInt("Level", level);
    pf::Prefs::setInt("Vehicle", vehicle);
    EXPECT_TRUE(engine.openScene("Game Play"));
    frames(2);
    closeHelp();
    auto* gm = engine.findObjectOfType<GameManager>();
    auto* pilot = gm && gm->levelManager ? gm->levelManager->get<Autopilot>() : nullptr;
    if (!pilot) {
      ADD_FAILURE() << "no autopilot on level " << level;
      return {};
    }
    pilot->Engage();
    for (int f = 0; f < 200 * 60 && !gm->pauseUpdate; ++f) engine.step(1.0 / 60);
    EXPECT_TRUE(gm->pauseUpdate) << "level " << level << " did not end";
    return newest(level);
  }
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(RunRecorder::folder(), ec))
      out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string newest(int level) const {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "level%02d-0", level);
    std::string found;
    for (auto& f : files())
      if (f.rfind(prefix, 0) == 0) found = f;
    return found.empty() ? found : (fs::path(RunRecorder::folder()) / found).string();
  }
};

struct RecordAndReplay : ReplayFixture, testing::WithParamInterface<Drive> {};

}  // namespace

TEST_P(RecordAndReplay, ReproducesOutcomeAndPose) {
  auto [level, vehicle] = GetParam();
  std::string file = drive(level, vehicle);
  ASSERT_FALSE(file.empty());
  pf::DecodedRun rec = pf::loadRun(file);
  ASSERT_TRUE(rec.ok) << rec.error;
  EXPECT_EQ(rec.run.level, level);
  EXPECT_EQ(rec.run.vehicle, vehicle);
  EXPECT_EQ(rec.run.outcome, pf::RunOutcome::Complete);
  EXPECT_GT(rec.run.timeLeft, 0);
  EXPECT_FALSE(rec.run.inputs.empty());
  EXPECT_EQ(rec.run.poses.size(), rec.run.frameTimes.size());
  if (level == 15 || level == 11) EXPECT_FALSE(rec.run.actions.empty()) << "no button presses";

  std::vector<std::string> before = files();
  std::ostringstream out, err;
  EXPECT_EQ(pc::replayCommand(engine, file, out, err), 0) << out.str() << err.str();
  EXPECT_NE(out.str().find("reproduces the recording"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("Complete"), std::string::npos) << out.str();
  EXPECT_EQ(files(), before) << "a replay recorded itself";
}

INSTANTIATE_TEST_SUITE_P(Levels, RecordAndReplay,
                         // 15 rides a lift (its button), 11 switches into a forklift and
                         // works its forks.
                         testing::Values(Drive{1, 1}, Drive{2, 3}, Drive{3, 2}, Drive{15, 1},
                                         Drive{11, 2}),
                         [](const testing::TestParamInfo<Drive>& p) {
                           return "Level" + std::to_string(p.param.level) + "Vehicle" +
                                  std::to_string(p.param.vehicle);
                         });

using Replay = ReplayFixture;

// A changed recording (another input) no longer reproduces, and says so.
TEST_F(Replay, SaysWhenItNoLongerReproduces) {
  std::string file = drive(1, 1);
  ASSERT_FALSE(file.empty());
  pf::DecodedRun rec = pf::loadRun(file);
  ASSERT_TRUE(rec.ok);
  for (size_t i = rec.run.inputs.size() / 3; i < rec.run.inputs.size() / 2; ++i)
    rec.run.inputs[i].steer = 1;
  ASSERT_TRUE(pf::saveRun(file, rec.run));
  std::ostringstream out, err;
  EXPECT_EQ(pc::replayCommand(engine, file, out, err), 1);
  EXPECT_NE(out.str().find("DOES NOT REPRODUCE"), std::string::npos) << out.str();
}

TEST_F(Replay, RefusesAMissingLevelOrABadFile) {
  pf::RunRecording run;
  run.level = 99;
  run.vehicle = 1;
  run.frameTimes = {1.0f / 60};
  run.poses.resize(1);
  std::string file = (fs::path(dataDir) / "x.run").string();
  fs::create_directories(dataDir);
  ASSERT_TRUE(pf::saveRun(file, run));
  std::ostringstream out, err;
  EXPECT_EQ(pc::replayCommand(engine, file, out, err), 2);
  EXPECT_NE(err.str().find("level 99, which this game no longer has"), std::string::npos)
      << err.str();

  std::ostringstream out2, err2;
  EXPECT_EQ(pc::replayCommand(engine, dataDir + "/none.run", out2, err2), 2);
  EXPECT_NE(err2.str().find("replay refused: cannot read"), std::string::npos) << err2.str();
}

// The best completed run and the last five of each level are kept.
TEST_F(Replay, KeepsTheBestRunAndTheLastFive) {
  ASSERT_FALSE(drive(2, 1).empty());
  auto* gm = engine.findObjectOfType<GameManager>();
  const float timesLeft[] = {5, 1000, 7, 8, 9, 10, 11};
  for (float t : timesLeft) {
    gm->recorder.start(2, 1, 0);
    gm->recorder.frame(1.0f / 60, gm->vehicle->transform());
    gm->recorder.finish(pf::RunOutcome::Complete, t, gm->vehicle->transform());
  }
  gm->recorder.start(2, 1, 0);
  gm->recorder.finish(pf::RunOutcome::Fail, 99, gm->vehicle->transform());
  std::vector<std::string> want = {"level02-0005.run", "level02-0006.run", "level02-0007.run",
                                   "level02-0008.run", "level02-0009.run", "level02-best.run"};
  EXPECT_EQ(files(), want);
  pf::DecodedRun best = pf::loadRun(RunRecorder::bestFile(2));
  ASSERT_TRUE(best.ok);
  EXPECT_EQ(best.run.timeLeft, 1000);
}
