// The first ad network facade (filled in by its own change).
#pragma once

#include "platform/engine/engine.h"

class Admob : public pf::Behaviour {
 public:
  static Admob* Instance() { return pf::sceneInstance(instance, "Admob"); }
  void ShowInterstitial() {}
  void onDestroy() override {
    if (instance.get() == this) instance.reset();
  }

 private:
  static inline pf::Ref<Admob> instance;

 public:
  static void describe(pf::ClassBuilder<Admob>& c);
};
