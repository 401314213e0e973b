// Turns a button that is held into two events: `onPress` when a pointer goes down on it and
// `onRelease` when it lets go (or the button goes away). The forklift's raise and lower buttons
// use it to hold the forks moving for as long as they are pressed.
#pragma once

#include "platform/engine/events.h"
#include "platform/engine/object.h"

class HoldRelay : public pf::Behaviour {
 public:
  pf::BoundEvent onPress;
  pf::BoundEvent onRelease;

  void onFrame() override;
  void onDisable() override;
  static void describe(pf::ClassBuilder<HoldRelay>& c);

 private:
  bool held_ = false;
};
