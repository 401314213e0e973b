// The turntable's trigger: the player's car ("Car") entering it starts the turn.
#pragma once

#include "platform/engine/object.h"

class RotatingDisc;

class RotatingDiscCollider : public pf::Behaviour {
 public:
  pf::Ref<RotatingDisc> rotatingDisc;

  void onTriggerEnter(pf::Collider& other) override;
  static void describe(pf::ClassBuilder<RotatingDiscCollider>& c);
};
