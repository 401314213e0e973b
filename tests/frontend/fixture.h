// The front end under test: the game's engine over a data folder of its own, with either the
// shipped content or a small content folder written by the test.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "game/setup.h"
#include "platform/engine/engine.h"
#include "platform/misc/log.h"
#include "platform/store/prefs.h"
#include "platform/ui/controls.h"

namespace frontend_test {

struct Front : ::testing::Test {
  std::filesystem::path root = std::filesystem::temp_directory_path() /
                               ("pc-front-" + std::to_string(::getpid()) + "-" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::path dataDir = root / "data";
  std::optional<pf::Engine> engine;

  void SetUp() override {
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "content" / "scenes");
    pf::Log::clear();
    pf::Log::setEcho(false);
  }
  void TearDown() override {
    engine.reset();
    std::filesystem::remove_all(root);
  }
  void write(const std::string& file, const std::string& text) {
    std::ofstream(root / "content" / file) << text;
  }
  // A run of the game over this test's data folder; the same folder on every boot.
  void boot(const std::string& contentDir) {
    engine.reset();
    engine.emplace(pf::EngineOptions{contentDir, dataDir.string(), false});
    pc::setupGame(*engine);
  }
  void bootShipped() { boot(PC_SOURCE_DIR "/content"); }
  void bootWritten() { boot((root / "content").string()); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine->step(1.0 / 60);
  }
  pf::SceneObject* find(const std::string& path) { return engine->find(path); }
  bool active(const std::string& path) {
    pf::SceneObject* o = find(path);
    return o && o->activeInHierarchy();
  }
  // A touch on an on-screen button; the button must be showing.
  void click(const std::string& path) {
    pf::SceneObject* o = find(path);
    ASSERT_TRUE(o && o->activeInHierarchy()) << path << " is not showing";
    o->get<pf::Button>()->click();
    frames(1);
  }
  void key(pf::Key k, bool down) {
    engine->input().queueKey(k, down);
    frames(1);
  }
};

}  // namespace frontend_test
