// One checkpoint of a level: a trigger volume that the player's "Car" collider collects by driving
// through it. It reports to the checkpoint counter on itself or its nearest ancestor.
#pragma once

#include "platform/engine/engine.h"

class CheckPointManager;

class CheckPoint : public pf::Behaviour {
 public:
  pf::Ref<CheckPointManager> checkPointManager;

  // Set by the counter once this checkpoint has been counted; a second count is refused.
  bool collected = false;

  void onStart() override;
  void onTriggerEnter(pf::Collider& other) override;
  // What the trigger-enter hook does with the other collider's scene object.
  void touchedBy(pf::SceneObject& other);
  static void describe(pf::ClassBuilder<CheckPoint>& c);
};
