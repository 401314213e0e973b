// A place the player has to drive to. The first time the player's car (a collider whose object is
// tagged tagName, "Car" by default) enters this trigger volume, onEnter fires, once for the scene;
// levels wire it to their task list's CompleteTask with the zone's own Task, so that reaching the
// zone hands over to the next task.
#pragma once

#include <string>

#include "platform/engine/events.h"
#include "platform/engine/object.h"

class TaskZone : public pf::Behaviour {
 public:
  std::string tagName = "Car";
  pf::BoundEvent onEnter;
  bool entered = false;  // set at the first matching entry; later entries fire nothing

  // What the trigger-enter hook does with the other collider's scene object.
  void touchedBy(const pf::SceneObject& other);

  void onTriggerEnter(pf::Collider& other) override;
  static void describe(pf::ClassBuilder<TaskZone>& c);
};
