// The engine's hum: a looping sound on a vehicle whose pitch and volume follow its speed.
#pragma once

#include "platform/engine/engine.h"

class EngineHum : public pf::Behaviour {
 public:
  float idleVolume = 0.25f;
  float fullVolume = 0.6f;
  void onFrame() override;
  static void describe(pf::ClassBuilder<EngineHum>& c);
};
