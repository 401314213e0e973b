// The wallet of four balances (filled in by its own change).
#pragma once

#include "platform/engine/engine.h"

class EconomyManager : public pf::Behaviour {
 public:
  int TempPoints = 0;
  static EconomyManager* Instance() { return pf::sceneInstance(instance, "economyManager"); }
  void onDestroy() override { if (instance.get() == this) instance.reset(); }

 private:
  static inline pf::Ref<EconomyManager> instance;

 public:
  static void describe(pf::ClassBuilder<EconomyManager>& c);
};
