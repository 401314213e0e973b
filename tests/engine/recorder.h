// Test helpers: a Recorder appends "Name:Hook" to a shared log; a fixture owns an engine.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"

namespace test {

// One log for the whole test program, built on first use. It outlives each test, so fixtures must
// clear it before they compare anything.
inline std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

class Recorder : public pf::Behaviour {
 public:
  std::string label;
  // Optional scripted actions, run inside hooks.
  std::function<void(Recorder&)> whenCreated, whenStarted, whenFrame;
  int frames = 0;

  // A label, once set, replaces the object's name in later entries; earlier entries keep the name
  // they were written with.
  void note(const char* hook) {
    journal().push_back((label.empty() ? name() : label) + ":" + hook);
  }
  void onCreate() override {
    note("create");
    if (whenCreated) whenCreated(*this);
  }
  void onStart() override {
    note("start");
    if (whenStarted) whenStarted(*this);
  }
  void onEnable() override { note("enable"); }
  void onDisable() override { note("disable"); }
  // Counts instead of writing to the journal, so expected logs hold no entry per frame. The count
  // goes up first, so whenFrame sees the current frame included.
  void onFrame() override {
    ++frames;
    if (whenFrame) whenFrame(*this);
  }
  void onDestroy() override { note("destroy"); }
  void Ping() { note("Ping"); }
  void Pong() { note("Pong"); }
  void SetLabel(const std::string& s) { label = s; }

  static void describe(pf::ClassBuilder<Recorder>& c) {
    c.field("label", &Recorder::label);
    c.op("Ping", &Recorder::Ping);
    c.op("Pong", &Recorder::Pong);
    c.op("SetLabel", &Recorder::SetLabel);
  }
};

// The engine is a member, so each test gets a fresh one, already alive when SetUp runs.
struct EngineFixture : ::testing::Test {
  pf::Engine engine{pf::EngineOptions{"", "", true}};
  void SetUp() override {
    journal().clear();
    pf::Log::clear();
    pf::Log::setEcho(false);
  }
  void frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) engine.step(dt);
  }
  // The active state is set before the caller adds behaviours, so those added to an inactive
  // object never see it active first.
  pf::SceneObject* obj(const std::string& name, pf::SceneObject* parent = nullptr,
                       bool active = true) {
    pf::SceneObject* o = parent ? parent->createChild(name) : engine.createObject(name);
    o->setActive(active);
    return o;
  }
  Recorder* rec(pf::SceneObject* o) { return o->addBehaviour<Recorder>(); }
  // Empties the journal as it returns it, so the next check sees only what happened since.
  std::vector<std::string> take() {
    auto j = journal();
    journal().clear();
    return j;
  }
};

}  // namespace test
