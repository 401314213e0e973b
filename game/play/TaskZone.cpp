#include "game/play/TaskZone.h"

#include "platform/engine/registry_fields.h"
#include "game/play/ContactHooks.h"

void TaskZone::onTriggerEnter(pf::Collider& other) {
  if (pf::SceneObject* o = contactObject(other)) touchedBy(*o);
}

void TaskZone::touchedBy(const pf::SceneObject& other) {
  if (entered || other.tag() != tagName) return;
  // Marked first: a handler may hide this zone or the car may touch it again from inside.
  entered = true;
  onEnter.fire();
}

void TaskZone::describe(pf::ClassBuilder<TaskZone>& c) {
  c.field("tagName", &TaskZone::tagName);
  c.field("onEnter", &TaskZone::onEnter);
  c.field("entered", &TaskZone::entered);
}
PF_REGISTER(TaskZone)
