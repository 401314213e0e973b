/*
 * Moves on to the next object of a list, hiding the whole list before showing the chosen one.
 */
#include "game/ui/ChangeObjects.h"

#include "platform/engine/registry_fields.h"

void ChangeObjects::ChangeObject() {
  if (Objects.empty()) return;
  int last = int(Objects.size()) - 1;
  selectedObject = selectedObject < last ? selectedObject + 1 : 0;
  // Hiding comes first, so an object listed twice still ends up shown.
  setArrayFalse(Objects);
  if (auto& o = Objects[size_t(selectedObject)]) o->setActive(true);
}

void ChangeObjects::describe(pf::ClassBuilder<ChangeObjects>& c) {
  c.field("Objects", &ChangeObjects::Objects);
  c.field("selectedObject", &ChangeObjects::selectedObject).atLeast(0);
  c.op("ChangeObject", &ChangeObjects::ChangeObject);
}
PF_REGISTER(ChangeObjects)
