// A bare engine for the UI animation behaviours: objects made in code, fixed 1/60 s frames, and a
// mixer without an output device so sound sources report whether they play.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/audio/sound.h"
#include "platform/engine/engine.h"
#include "platform/misc/log.h"
#include "platform/ui/controls.h"

namespace kit_test {

struct Kit : ::testing::Test {
  pf::Engine engine{pf::EngineOptions{"", "", true}};
  pf::AudioSystem* audio = pf::installAudio(engine, false);

  void SetUp() override {
    pf::Log::clear();
    pf::Log::setEcho(false);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.step(1.0 / 60);
  }
  pf::SceneObject* obj(const std::string& name, pf::SceneObject* parent = nullptr,
                       bool active = true) {
    pf::SceneObject* o = parent ? parent->createChild(name) : engine.createObject(name);
    o->setActive(active);
    return o;
  }
  pf::Text* label(pf::SceneObject* o, const std::string& text) {
    auto* t = o->addBehaviour<pf::Text>();
    t->text = text;
    return t;
  }
  // A looping sound, so "playing" lasts until someone stops it.
  pf::SoundSource* sound(const std::string& name) {
    auto* s = obj(name)->addBehaviour<pf::SoundSource>();
    s->clip = "tick";
    s->loop = true;
    return s;
  }
};

}  // namespace kit_test
