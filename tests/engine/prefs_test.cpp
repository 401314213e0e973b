#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/misc/log.h"
#include "platform/store/prefs.h"

namespace fs = std::filesystem;
using pf::Prefs;

struct PrefsTest : ::testing::Test {
  fs::path dir =
      fs::temp_directory_path() /
      ("pc-prefs-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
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
