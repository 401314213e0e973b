// Plays the click sound of its own object's sound source whenever a button below it is clicked or
// a toggle below it is switched on. Put it on a canvas.
#pragma once

#include "platform/engine/object.h"

class ClickSound : public pf::Behaviour {
 public:
  void Play();
  void onStart() override;
  static void describe(pf::ClassBuilder<ClickSound>& c);
};
