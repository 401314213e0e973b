/*
 * Switches the whole list one way first and the given object the other way last, since the reverse
 * order would undo the choice for an object in the list.
 */
#include "game/ui/ToggleObjects.h"

#include "platform/engine/registry_fields.h"

void ToggleObjects::ToggleOn(pf::SceneObject* mObject) {
  setAllActive(Objects, false);
  if (mObject) mObject->setActive(true);
}

void ToggleObjects::ToggleOff(pf::SceneObject* mObject) {
  setAllActive(Objects, true);
  if (mObject) mObject->setActive(false);
}

void ToggleObjects::describe(pf::ClassBuilder<ToggleObjects>& c) {
  c.field("Objects", &ToggleObjects::Objects);
  c.op("ToggleOn", &ToggleObjects::ToggleOn);
  c.op("ToggleOff", &ToggleObjects::ToggleOff);
}
PF_REGISTER(ToggleObjects)
