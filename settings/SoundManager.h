// The sound switch (filled in by its own change).
#pragma once

#include "platform/engine/engine.h"

class SoundManager : public pf::Behaviour {
 public:
  static SoundManager* Instance() { return pf::sceneInstance(instance, "soundManager"); }
  void SoundOff() {}
  void SoundOn() {}
  void onDestroy() override {
    if (instance.get() == this) instance.reset();
  }

 private:
  static inline pf::Ref<SoundManager> instance;

 public:
  static void describe(pf::ClassBuilder<SoundManager>& c);
};
