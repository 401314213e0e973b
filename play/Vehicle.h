// The player vehicle behaviour (filled in by its own change).
#pragma once

#include "platform/engine/engine.h"

class Vehicle : public pf::Behaviour {
 public:
  void SoundOff() {}
  void SoundOn() {}
  static void describe(pf::ClassBuilder<Vehicle>& c);
};
