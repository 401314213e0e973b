// Level runs are recorded when they end, and replaying a recording through the simulation gives
// the same outcome and the same final pose.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../game/fixture.h"
#include "app/replay.h"
#include "game/play/GameManager.h"
#include "game/play/RunRecorder.h"
#include "game/vehicles/Autopilot.h"

namespace fs = std::filesystem;

namespace {

// One run to drive, held as the numbers drive() stores under the "Level" and "Vehicle"
// preferences.
struct Drive {
  int level, vehicle;
};
// googletest finds this by argument-dependent lookup, so it must stay in the namespace of Drive;
// without it a failing parameter prints as raw bytes.
void PrintTo(const Drive& d, std::ostream* os) {
  *os << "level " << d.level << " vehicle " << d.vehicle;
}

struct ReplayFixture : GameFixture {
  // Drives a level with its autopilot until it ends; returns the recording written.
  std::string drive(int level, int vehicle) {
    // Stored before the scene opens, so that the level it starts is the one asked for.
    pf::Prefs::setInt("Level", level);
    pf::Prefs::setInt("Vehicle", vehicle);
    EXPECT_TRUE(engine.openScene("Game Play"));
    frames(2);
    closeHelp();
    auto* gm = engine.findObjectOfType<GameManager>();
    // A missing manager, level manager or autopilot all end as a null pilot, so the one check
    // below covers the three.
    auto* pilot = gm && gm->levelManager ? gm->levelManager->get<Autopilot>() : nullptr;
    if (!pilot) {
      // The ASSERT macros cannot be used in a function that returns a value. The empty string
      // returned here is what makes the caller's own ASSERT stop the test.
      ADD_FAILURE() << "no autopilot on level " << level;
      return {};
    }
    pilot->Engage();
    // The limit is 12000 steps of 1/60 s, 200 simulated seconds, so a pilot that gets stuck fails
    // the test instead of hanging it.
    for (int f = 0; f < 200 * 60 && !gm->pauseUpdate; ++f) engine.step(1.0 / 60);
    EXPECT_TRUE(gm->pauseUpdate) << "level " << level << " did not end";
    return newest(level);
  }
  // Names only, sorted because a directory is listed in no set order; the tests compare whole
  // lists. With the error code overload a missing folder gives an empty list and does not throw.
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(RunRecorder::folder(), ec))
      out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // Gives the full path of the level's highest-numbered recording, or an empty string when it has
  // none. For level 2 the prefix is "level02-0", whose last 0 matches "level02-0007.run" and
  // leaves out "level02-best.run".
  std::string newest(int level) const {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "level%02d-0", level);
    std::string found;
    // The numbers are padded with zeros, so name order is number order and the last match is the
    // newest.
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
  // One pose is kept for each frame, which lets a replay be compared along the way.
  EXPECT_EQ(rec.run.poses.size(), rec.run.frameTimes.size());
  if (level == 15 || level == 11) EXPECT_FALSE(rec.run.actions.empty()) << "no button presses";

  // Listed after the drive and before the replay, so a file added, dropped or renamed by the
  // replay shows as a difference.
  std::vector<std::string> before = files();
  std::ostringstream out, err;
  // The tests here expect three results from the command: 0 when the run reproduces, 1 when it
  // does not, 2 when the replay is refused.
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
                           // Test names may hold only letters, digits and underscores and must be
                           // unique, as in "Level15Vehicle1".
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
  // With 600 inputs this changes 200 to 299: the run begins as recorded and then parts from it.
  for (size_t i = rec.run.inputs.size() / 3; i < rec.run.inputs.size() / 2; ++i)
    rec.run.inputs[i].steer = 1;
  // Saved through the normal writer, the file still loads, so the result is 1 for a different run
  // and not 2 for a bad file.
  ASSERT_TRUE(pf::saveRun(file, rec.run));
  std::ostringstream out, err;
  EXPECT_EQ(pc::replayCommand(engine, file, out, err), 1);
  EXPECT_NE(out.str().find("DOES NOT REPRODUCE"), std::string::npos) << out.str();
}

TEST_F(Replay, RefusesAMissingLevelOrABadFile) {
  pf::RunRecording run;
  run.level = 99;
  run.vehicle = 1;
  // One frame and one pose keep the recording well formed, so the level number is the reason it is
  // refused.
  run.frameTimes = {1.0f / 60};
  run.poses.resize(1);
  std::string file = (fs::path(dataDir) / "x.run").string();
  fs::create_directories(dataDir);
  ASSERT_TRUE(pf::saveRun(file, run));
  std::ostringstream out, err;
  EXPECT_EQ(pc::replayCommand(engine, file, out, err), 2);
  EXPECT_NE(err.str().find("level 99, which this game no longer has"), std::string::npos)
      << err.str();

  // Fresh streams, so the first refusal's text cannot satisfy the second check.
  std::ostringstream out2, err2;
  EXPECT_EQ(pc::replayCommand(engine, dataDir + "/none.run", out2, err2), 2);
  EXPECT_NE(err2.str().find("replay refused: cannot read"), std::string::npos) << err2.str();
}

// The best completed run and the last five of each level are kept.
TEST_F(Replay, KeepsTheBestRunAndTheLastFive) {
  // The drive writes number 0001 and leaves a live GameManager, whose recorder and vehicle the
  // rest of the test uses.
  ASSERT_FALSE(drive(2, 1).empty());
  auto* gm = engine.findObjectOfType<GameManager>();
  // These become 0002 to 0008. The best, 1000, is 0003: too old for the last five, it survives
  // only as the best file.
  const float timesLeft[] = {5, 1000, 7, 8, 9, 10, 11};
  for (float t : timesLeft) {
    gm->recorder.start(2, 1, 0);
    gm->recorder.frame(1.0f / 60, gm->vehicle->transform());
    gm->recorder.finish(pf::RunOutcome::Complete, t, gm->vehicle->transform());
  }
  // The failed run takes number 0009, so the last five are 0005 to 0009.
  gm->recorder.start(2, 1, 0);
  gm->recorder.finish(pf::RunOutcome::Fail, 99, gm->vehicle->transform());
  std::vector<std::string> want = {"level02-0005.run", "level02-0006.run", "level02-0007.run",
                                   "level02-0008.run", "level02-0009.run", "level02-best.run"};
  EXPECT_EQ(files(), want);
  pf::DecodedRun best = pf::loadRun(RunRecorder::bestFile(2));
  ASSERT_TRUE(best.ok);
  EXPECT_EQ(best.run.timeLeft, 1000);
}

// The recordings' folder never leads out of the data folder: a planted link at a temp name, a
// "runs" that is a link or a file, and numbered names that are links are neither written through
// nor pruned; a game without the folder's lock keeps no runs.
TEST_F(Replay, TheRunsFolderStaysInsideTheDataFolder) {
  ASSERT_TRUE(engine.openScene("Selection"));
  frames(2);
  const pf::Transform& at = engine.find("/Garage")->transform();
  const fs::path runs = RunRecorder::folder(), outside = fs::path(dataDir).string() + "-outside";
  fs::remove_all(outside);
  fs::create_directories(outside);
  auto write = [](const fs::path& p, const char* text) { std::ofstream(p) << text; };
  auto read = [](const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // Makes a one-frame recording with a new recorder each time and returns the path from finish(),
  // which is empty when no run was kept.
  auto record = [&] {
    RunRecorder rec;
    rec.start(2, 1, 0);
    rec.frame(1.0f / 60, at);
    return rec.finish(pf::RunOutcome::Complete, 5, at);
  };
  struct Row {
    const char* name;
    void (*plant)(const fs::path& runs, const fs::path& outside);
    bool records;
  } rows[] = {
      {"a link at the old temp name",
       [](const fs::path& r, const fs::path& o) {
         fs::create_directories(r);
         fs::create_symlink(o / "victim", r / "level02-0001.run.tmp");
       },
       true},
      {"runs a link to another folder",
       [](const fs::path& r, const fs::path& o) { fs::create_directory_symlink(o, r); }, false},
      {"runs a file",
       [](const fs::path& r, const fs::path&) { std::ofstream(r) << "not a folder"; }, false},
      {"numbered names that are links",
       [](const fs::path& r, const fs::path& o) {
         fs::create_directories(r);
         for (int i = 1; i <= 6; ++i)
           fs::create_symlink(o / ("level02-000" + std::to_string(i) + ".run"),
                              r / ("level02-000" + std::to_string(i) + ".run"));
       },
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // If the last row left a link here, remove_all takes the link itself and not the folder it
    // points to.
    fs::remove_all(runs);
    for (auto& e : fs::directory_iterator(outside)) fs::remove(e.path());
    write(outside / "victim", "keep me");
    for (int i = 1; i <= 6; ++i)
      write(outside / ("level02-000" + std::to_string(i) + ".run"), "keep me");
    row.plant(runs, outside);
    pf::Prefs::open(dataDir);  // a start: stale temp names go
    EXPECT_FALSE(fs::is_symlink(runs / "level02-0001.run.tmp"));
    // Seven runs are more than the five kept, so pruning also gets its chance to touch the planted
    // names.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(record().empty(), !row.records);
    EXPECT_EQ(read(outside / "victim"), "keep me");
    // The victim and the six numbered files make seven; one deleted or overwritten lowers the
    // count.
    int kept = 0;
    for (auto& e : fs::directory_iterator(outside)) kept += read(e.path()) == "keep me";
    EXPECT_EQ(kept, 7);
    // symlink_status does not follow links, so a best file that is a link fails even if its target
    // is a regular file.
    if (row.records)
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(RunRecorder::bestFile(2))));
  }
  fs::remove_all(runs);

  // Another game holds the folder: this one keeps no runs.
  int other = ::open((dataDir + "/.lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(other, 0);
  // Opening another folder makes this game let go of the first one's lock, so that the flock below
  // can take it.
  pf::Prefs::open(dataDir + "-elsewhere");
  // An flock lock belongs to the open file description, so a second descriptor in the same process
  // stands in for another game.
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  pf::Prefs::open(dataDir);
  EXPECT_FALSE(pf::Prefs::savingAllowed());
  EXPECT_TRUE(record().empty());
  EXPECT_FALSE(fs::exists(runs));
  ::close(other);
  pf::Prefs::open(dataDir);
  fs::remove_all(outside);
  fs::remove_all(dataDir + "-elsewhere");
}

// Whatever the umask, the data folder and the runs folder are the player's alone (0700) and so are
// the files written there (0600). The start's clean-up takes only the game's own temp names.
TEST_F(Replay, DataFilesArePrivateAndOnlyOwnTempsAreCleaned) {
  // 0 takes no permission away, and 0777 takes them all, even the owner's; modes merely passed to
  // open or mkdir would come out wrong under the latter.
  for (mode_t mask : {mode_t(0), mode_t(022), mode_t(0777)}) {
    SCOPED_TRACE(mask);
    std::string dir = dataDir + "-umask";
    fs::remove_all(dir);
    // The umask belongs to the whole process. The checks before it is restored are EXPECTs, which
    // do not leave the function early.
    mode_t was = ::umask(mask);
    pf::Prefs::open(dir);
    pf::Prefs::setInt("Seq", 1);
    EXPECT_TRUE(pf::Prefs::flush());
    std::string error;
    EXPECT_TRUE(pf::makePrivateFolder(dir + "/runs", true, &error)) << error;
    EXPECT_TRUE(pf::writeFileAtomic(dir + "/runs/level01-0001.run", "x", &error, false)) << error;
    ::umask(was);
    EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(dir + "/runs").permissions() & fs::perms::all, fs::perms::owner_all);
    for (const char* f : {"/prefs.json", "/runs/level01-0001.run"})
      EXPECT_EQ(fs::status(dir + f).permissions() & fs::perms::all,
                fs::perms::owner_read | fs::perms::owner_write)
          << f;
    // Temp names: the game's own go at the next start, anything else stays.
    for (const char* f : {"/prefs.json.tmp-123", "/vehiclesInfo.dat.tmp-9", "/runs/level01-0002.run.tmp",
                          "/runs/level01-best.run.tmp-77", "/notes.tmp-123", "/photo.jpg.tmp-5",
                          "/prefs.json.tmp-abc"})
      std::ofstream(dir + f) << "x";
    // Opening the same folder again counts as a start and runs the clean-up.
    pf::Prefs::open(dir);
    for (const char* f : {"/prefs.json.tmp-123", "/vehiclesInfo.dat.tmp-9",
                          "/runs/level01-0002.run.tmp", "/runs/level01-best.run.tmp-77"})
      EXPECT_FALSE(fs::exists(dir + f)) << f;
    // Two have a numeric ending on a name that is not the game's; the third has the game's name
    // but an ending that is not a number.
    for (const char* f : {"/notes.tmp-123", "/photo.jpg.tmp-5", "/prefs.json.tmp-abc"})
      EXPECT_TRUE(fs::exists(dir + f)) << f;
    // Preferences move back to the fixture's folder before the one they were using is deleted.
    pf::Prefs::open(dataDir);
    fs::remove_all(dir);
  }
}
