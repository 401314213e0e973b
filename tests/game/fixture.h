// A whole-game engine for tests: the shipped content, no window, and a data folder of its own per
// test (the save file is written there, so tests running side by side never share one).
#pragma once

#include <unistd.h>
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/setup.h"
#include "platform/engine/engine.h"
#include "platform/misc/log.h"
#include "platform/store/prefs.h"

struct GameFixture : ::testing::Test {
  static std::string freshDataDir() {
    auto dir = std::filesystem::temp_directory_path() /
               ("pc-game-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    return dir.string();
  }
  std::string dataDir = freshDataDir();
  pf::Engine engine{pf::EngineOptions{PC_SOURCE_DIR "/content", dataDir, false}};
  ~GameFixture() override { std::filesystem::remove_all(dataDir); }
  void SetUp() override {
    pf::Log::setEcho(false);
    pf::Log::clear();
    pc::setupGame(engine);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.step(1.0 / 60);
  }
  // Runs frames until the scene is `name` (or gives up).
  bool waitForScene(const std::string& name, int maxFrames = 600) {
    for (int i = 0; i < maxFrames && engine.scene().name() != name; ++i) engine.step(1.0 / 60);
    return engine.scene().name() == name;
  }
  // Opens the play scene on a level (1-based) with a garage vehicle (1-based).
  bool openLevel(int level, int vehicle) {
    pf::Prefs::setInt("Level", level);
    pf::Prefs::setInt("Vehicle", vehicle);
    return engine.openScene("Game Play");
  }
  // Level 1 opens its help panel at every start and waits on it: a test driving it presses GOT IT.
  void closeHelp() {
    if (!active("/Canvas/Help/Panel")) return;
    engine.scriptClick("/Canvas/Help/Panel/Card/Got It");
    // The panel owns the keys until its closing animation is over.
    for (int i = 0; i < 60 && active("/Canvas/Help/Panel"); ++i) engine.step(1.0 / 60);
  }
  bool active(const std::string& path) {
    pf::SceneObject* o = engine.find(path);
    return o && o->activeInHierarchy();
  }
  // The first-run prompts of the menu (the player's name, the control scheme) as answered.
  static void answerFirstRun() {
    pf::Prefs::setString("PlayerName", "Tester");
    pf::Prefs::setInt("ShowSettingDialogue", 1);
    pf::Prefs::setString("Controls", "Steering");
  }
};
