#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/engine/engine.h"
#include "platform/misc/log.h"
#include "platform/store/file_read.h"
#include "platform/store/prefs.h"

namespace fs = std::filesystem;
using pf::Prefs;

struct PrefsTest : ::testing::Test {
  fs::path dir =
      fs::temp_directory_path() /
      ("pc-prefs-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
       "-" + std::to_string(::getpid()));  // other checkouts may run the same tests at once
  void SetUp() override {
    fs::remove_all(dir);
    pf::Log::setEcho(false);
    pf::Log::clear();
  }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(PrefsTest, ValuesSurviveAReopenAndDefaultsArePerRead) {
  Prefs::open(dir.string());
  EXPECT_EQ(Prefs::getInt("Level", 1), 1);
  EXPECT_EQ(Prefs::getInt("Level", 0), 0);
  Prefs::setInt("Level", 7);
  Prefs::setString("State", "LevelSelection");
  Prefs::setFloat("Volume", 0.25f);
  Prefs::open(dir.string());  // as after a restart
  EXPECT_EQ(Prefs::getInt("Level", 1), 7);
  EXPECT_EQ(Prefs::getString("State"), "LevelSelection");
  EXPECT_FLOAT_EQ(Prefs::getFloat("Volume"), 0.25f);
  // A key of another type reads as absent.
  EXPECT_EQ(Prefs::getInt("State", -5), -5);
  Prefs::deleteKey("Level");
  Prefs::open(dir.string());
  EXPECT_FALSE(Prefs::hasKey("Level"));
}

// Writes are coalesced: any number of changes cost one file write at the next flush, a flush with
// nothing changed writes nothing, and reopening (or a new folder) flushes what was pending.
TEST_F(PrefsTest, ChangesReachTheDiskOnceAtTheNextFlush) {
  Prefs::open(dir.string());
  fs::path file = dir / "prefs.json";
  for (int i = 0; i < 500; ++i) Prefs::setInt("Cash", i);
  Prefs::setString("State", "LevelSelection");
  EXPECT_FALSE(fs::exists(file)) << "written before the flush";
  EXPECT_TRUE(Prefs::unsavedChanges());
  EXPECT_TRUE(Prefs::flush());
  EXPECT_FALSE(Prefs::unsavedChanges());
  struct stat first {};
  ASSERT_EQ(::stat(file.c_str(), &first), 0);
  EXPECT_TRUE(Prefs::flush());  // nothing new: the file is not replaced
  struct stat again {};
  ASSERT_EQ(::stat(file.c_str(), &again), 0);
  EXPECT_EQ(first.st_ino, again.st_ino);
  Prefs::deleteKey("State");
  Prefs::open(dir.string());  // as after a restart: the pending delete was written first
  EXPECT_EQ(Prefs::getInt("Cash", 0), 499);
  EXPECT_FALSE(Prefs::hasKey("State"));
}

TEST_F(PrefsTest, TheEngineFlushesAtTheEndOfEachFrameAndWhenItGoes) {
  auto stored = [&] {
    std::string text;
    pf::readFileBounded((dir / "prefs.json").string(), pf::kPrefsMaxBytes, text);
    return text;
  };
  {
    pf::Engine engine{pf::EngineOptions{"", dir.string(), false}};
    Prefs::setInt("Level", 3);
    engine.step(1.0 / 60);
    EXPECT_NE(stored().find("Level"), std::string::npos);
    Prefs::setInt("Level", 4);  // changed after the last frame, then the game ends
  }
  Prefs::open(dir.string());
  EXPECT_EQ(Prefs::getInt("Level", 0), 4);
}

TEST_F(PrefsTest, CorruptStoreIsMovedAsideAndDefaultsApply) {
  fs::create_directories(dir);
  std::ofstream(dir / "prefs.json") << "{\"Cash\": {\"int\": 5";  // torn write
  Prefs::open(dir.string());
  EXPECT_EQ(Prefs::getInt("Cash", 0), 0);
  EXPECT_TRUE(fs::exists(dir / "prefs.json.corrupt"));
  Prefs::setInt("Cash", 10);
  Prefs::open(dir.string());
  EXPECT_EQ(Prefs::getInt("Cash", 0), 10);
  bool logged = false;
  for (auto& l : pf::Log::lines()) logged |= l.text.find("unreadable") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(PrefsTest, ProcessRestartKeepsValues) {
  // A real second process opens the store afresh and reads what this one wrote, value for value.
  Prefs::open(dir.string());
  Prefs::setInt("UnlockedLevels", 4);
  Prefs::setFloat("Volume", 0.25f);
  Prefs::setString("PlayerName", "Zo\xc3\xab");
  Prefs::flush();  // the engine does this at the end of each frame
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Prefs::open(dir.string());
    bool same = Prefs::getInt("UnlockedLevels", -1) == 4 &&
                Prefs::getFloat("Volume", -1) == 0.25f &&
                Prefs::getString("PlayerName", "") == "Zo\xc3\xab";
    _exit(same ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the second process read other values";
}

namespace {
size_t warningsNaming(const std::string& what) {
  size_t n = 0;
  for (auto& l : pf::Log::lines()) n += l.text.find(what) != std::string::npos;
  return n;
}
std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

// Whatever sits at prefs.json, the store starts on defaults (or keeps the good entries), keeps the
// bad data aside and says so in one line, without blocking on a FIFO or reading a device.
TEST_F(PrefsTest, BadStoreFilesStartOnDefaultsWithTheDataKeptAside) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& file)> plant;
    const char* message;  // part of the one warning
    bool wholeFileMoved;  // else good entries stay and a copy is kept
  };
  const Case cases[] = {
      {"garbage", [](const fs::path& f) { std::ofstream(f) << "xyz"; }, "not a JSON object", true},
      {"empty", [](const fs::path& f) { std::ofstream{f}; }, "not a JSON object", true},
      {"array", [](const fs::path& f) { std::ofstream(f) << "[1]"; }, "not a JSON object", true},
      {"directory", [](const fs::path& f) { fs::create_directories(f / "x"); }, "a directory",
       true},
      {"link to a device", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
       "a character device", true},
      {"link to nothing", [](const fs::path& f) { fs::create_symlink(f.string() + ".gone", f); },
       "a link to nothing", true},
      {"FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }, "a FIFO", true},
      {"over the cap",
       [](const fs::path& f) {
         std::ofstream(f) << "{" << std::string(pf::kPrefsMaxBytes, ' ') << "}";
       },
       "over the limit of 1 MiB", true},
      {"wrong type",
       [](const fs::path& f) {
         std::ofstream(f) << R"({"Cash": {"int": "500"}, "Level": {"int": 3}})";
       },
       "Cash (not a whole number)", false},
      {"past 32 bits",
       [](const fs::path& f) {
         std::ofstream(f) << R"({"Cash": {"int": 9999999999}, "Level": {"int": 3}})";
       },
       "Cash (past 32 bits)", false},
      {"float out of range",
       [](const fs::path& f) {
         std::ofstream(f) << R"({"Cash": {"float": 1e39}, "Level": {"int": 3}})";
       },
       "Cash (out of range)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    pf::Log::clear();
    fs::path file = dir / "prefs.json";
    c.plant(file);
    Prefs::open(dir.string());
    EXPECT_EQ(Prefs::getInt("Cash", 7), 7);
    EXPECT_EQ(warningsNaming("prefs.json"), 1u);
    EXPECT_EQ(warningsNaming(c.message), 1u);
    EXPECT_TRUE(fs::exists(fs::symlink_status(dir / "prefs.json.corrupt")));
    if (c.wholeFileMoved) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
    } else {
      EXPECT_EQ(Prefs::getInt("Level", 0), 3);
      EXPECT_NE(slurp(dir / "prefs.json.corrupt").find("Cash"), std::string::npos);
    }
    Prefs::setInt("Level", 4);  // the next write works and keeps the copy
    Prefs::open(dir.string());
    EXPECT_EQ(Prefs::getInt("Level", 0), 4);
    EXPECT_TRUE(fs::exists(fs::symlink_status(dir / "prefs.json.corrupt")));
  }
}

TEST_F(PrefsTest, TemporaryFilesAreNeverFollowedAndStaleOnesGo) {
  fs::create_directories(dir);
  std::ofstream(dir / "prefs.json.tmp-99999") << "half a write";
  std::ofstream(dir / "vehiclesInfo.dat.tmp-12") << "half a write";
  Prefs::open(dir.string());
  EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp-99999"));
  EXPECT_FALSE(fs::exists(dir / "vehiclesInfo.dat.tmp-12"));
  // A link planted at this process's temporary name is replaced, its target left alone.
  fs::path victim = dir / "victim";
  std::ofstream(victim) << "keep";
  fs::create_symlink(victim, dir / ("prefs.json.tmp-" + std::to_string(::getpid())));
  Prefs::setInt("Cash", 5);
  EXPECT_EQ(slurp(victim), "keep");
  Prefs::open(dir.string());
  EXPECT_EQ(Prefs::getInt("Cash", 0), 5);
}

TEST_F(PrefsTest, ASecondGameOnTheFolderPlaysWithoutSaving) {
  Prefs::open(dir.string());
  Prefs::setInt("Cash", 720);
  // Another game holds the folder's lock.
  int other = ::open((dir / ".lock").c_str(), O_RDWR);
  ASSERT_GE(other, 0);
  Prefs::openInMemory();  // this process lets go of its own lock first
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  pf::Log::clear();
  Prefs::open(dir.string());
  EXPECT_EQ(Prefs::getInt("Cash", 0), 720);  // it reads
  EXPECT_FALSE(Prefs::savingAllowed());
  EXPECT_EQ(warningsNaming("Progress cannot be saved"), 1u);
  EXPECT_EQ(warningsNaming("in use by another running game"), 1u);
  Prefs::setInt("Cash", 1);  // in play, not on disk
  EXPECT_EQ(Prefs::getInt("Cash", 0), 1);
  ::close(other);
  Prefs::open(dir.string());
  EXPECT_TRUE(Prefs::savingAllowed());
  EXPECT_EQ(Prefs::getInt("Cash", 0), 720);
}

TEST_F(PrefsTest, AFolderThatCannotBeWrittenGivesOneNotice) {
  fs::create_directories(dir);
  std::ofstream(dir / "file") << "x";
  Prefs::open((dir / "file" / "data").string());  // under a file: nothing can be created
  EXPECT_FALSE(Prefs::savingAllowed());
  Prefs::setInt("Cash", 1);
  Prefs::setInt("Cash", 2);
  EXPECT_EQ(warningsNaming("Progress cannot be saved"), 1u);
  EXPECT_EQ(Prefs::getInt("Cash", 0), 2);
}

// A value the next start could not read back (the file is read with a 1 MiB cap) is refused when
// it is set, with one line, and the values stored before it survive the next start.
TEST_F(PrefsTest, AValueTooLargeForTheFileIsRefusedWhenSet) {
  Prefs::open(dir.string());
  Prefs::setInt("Cash", 1200);
  Prefs::setString("PlayerName", "Ann");
  Prefs::setString("PlayerName", std::string(2 << 20, 'x'));
  Prefs::setString("Big", std::string(pf::kPrefsMaxValueBytes + 1, 'y'));
  EXPECT_EQ(Prefs::getString("PlayerName"), "Ann");
  EXPECT_FALSE(Prefs::hasKey("Big"));
  // Many values that are each fine but together over the cap: the last good file is kept.
  EXPECT_TRUE(Prefs::flush());
  for (int i = 0; i < 20; ++i) Prefs::setString("Note" + std::to_string(i), std::string(60000, 'z'));
  EXPECT_FALSE(Prefs::flush());
  Prefs::open(dir.string());
  EXPECT_EQ(Prefs::getInt("Cash", 0), 1200);
  EXPECT_EQ(Prefs::getString("PlayerName"), "Ann");
}

// The data folder removed while playing is made again with the folder's lock taken afresh, and the
// log says so; the next write goes there as before.
TEST_F(PrefsTest, ADataFolderRemovedWhilePlayingIsMadeAgainAndLocked) {
  Prefs::open(dir.string());
  Prefs::setInt("Seq", 1);
  ASSERT_TRUE(Prefs::flush());
  fs::remove_all(dir);
  Prefs::setInt("Seq", 2);
  EXPECT_TRUE(Prefs::flush());
  EXPECT_TRUE(fs::exists(dir / "prefs.json"));
  bool said = false;
  for (auto& l : pf::Log::lines()) said |= l.text.find("was removed while playing") != std::string::npos;
  EXPECT_TRUE(said);
  int other = ::open((dir / ".lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(other, 0);
  EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);  // this game holds it again
  ::close(other);
  EXPECT_TRUE(Prefs::savingAllowed());
  Prefs::openInMemory();
}
