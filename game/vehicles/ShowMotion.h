// A zone that starts a slow motion when the player's car ("Car") enters it, every time it does.
#pragma once

#include "platform/engine/object.h"

class TimeManager;

class ShowMotion : public pf::Behaviour {
 public:
  pf::Ref<TimeManager> timeManager;
  void onTriggerEnter(pf::Collider& other) override;
  void enteredBy(pf::SceneObject& other);
  static void describe(pf::ClassBuilder<ShowMotion>& c);
};
