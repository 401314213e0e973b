// The camera director of the play scene (filled in by its own change).
#pragma once

#include "platform/engine/engine.h"

class CameraHandler : public pf::Behaviour {
 public:
  void ShowGame() {}
  void ShowHurdle(pf::SceneObject* hurdle) { (void)hurdle; }
  static void describe(pf::ClassBuilder<CameraHandler>& c);
};
