// A running game for these tests: an engine over a temporary data folder that can be "restarted"
// (torn down and built again over the same folder, so the preferences come back from disk).
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/engine/engine.h"
#include "platform/misc/log.h"
#include "platform/store/prefs.h"

namespace results_test {

struct Game : ::testing::Test {
  std::filesystem::path dataDir = std::filesystem::temp_directory_path() /
                                  ("pc-econ-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::optional<pf::Engine> engine;

  void SetUp() override {
    std::filesystem::remove_all(dataDir);
    pf::Log::clear();
    pf::Log::setEcho(false);
    boot();
  }
  void TearDown() override {
    engine.reset();
    std::filesystem::remove_all(dataDir);
  }
  // A fresh run of the game over the same data folder.
  void boot(std::string contentDir = "") {
    engine.reset();
    engine.emplace(pf::EngineOptions{std::move(contentDir), dataDir.string(), false});
  }
  void frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) engine->step(dt);
  }
  pf::SceneObject* obj(const std::string& name, pf::SceneObject* parent = nullptr,
                       bool active = true) {
    pf::SceneObject* o = parent ? parent->createChild(name) : engine->createObject(name);
    o->setActive(active);
    return o;
  }
};

}  // namespace results_test
