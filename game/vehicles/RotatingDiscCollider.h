// The turntable's trigger: the player's car ("Car") starts the turn. With a radius authored the
// turn starts once the car stands wholly on the disc, all but stopped, once per visit; without
// one, entering the trigger starts it.
#pragma once

#include "game/vehicles/OnPlatform.h"
#include "platform/engine/object.h"

class RotatingDisc;

class RotatingDiscCollider : public pf::Behaviour {
 public:
  pf::Ref<RotatingDisc> rotatingDisc;
  float radius = 0;  // of the disc, centred on this trigger; zero: entry alone

  void onTriggerEnter(pf::Collider& other) override;
  void onTriggerExit(pf::Collider& other) override;
  void onFrame() override;
  void onDisable() override;
  static void describe(pf::ClassBuilder<RotatingDiscCollider>& c);

 private:
  PlatformVisit visit_;  // the player's car inside the trigger
};
