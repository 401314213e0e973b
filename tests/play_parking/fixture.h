// A headless engine stepped at 1/60 s, with helpers to build small object trees in code.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/engine/engine.h"
#include "platform/misc/log.h"

namespace playtest {

struct World : ::testing::Test {
  static constexpr double kDt = 1.0 / 60;
  pf::Engine engine{pf::EngineOptions{"", "", true}};

  void SetUp() override {
    pf::Log::clear();
    pf::Log::setEcho(false);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.step(kDt);
  }
  // Steps until pred() holds; returns the frames it took, or -1 after maxFrames.
  template <class P>
  int framesUntil(P pred, int maxFrames = 2000) {
    for (int i = 1; i <= maxFrames; ++i) {
      engine.step(kDt);
      if (pred()) return i;
    }
    return -1;
  }
  pf::SceneObject* obj(const std::string& name, pf::SceneObject* parent = nullptr,
                       bool active = true) {
    pf::SceneObject* o = parent ? parent->createChild(name) : engine.createObject(name);
    o->setActive(active);
    return o;
  }
};

}  // namespace playtest
