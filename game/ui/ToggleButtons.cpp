/*
 * Hides the pressed button only after the whole list has been switched on; the reverse order would
 * show it again.
 */
#include "game/ui/ToggleButtons.h"

#include "platform/engine/registry_fields.h"

void ToggleButtons::Toggle(pf::SceneObject* Button) {
  setAllActive(Buttons, true);
  if (Button) Button->setActive(false);
}

void ToggleButtons::describe(pf::ClassBuilder<ToggleButtons>& c) {
  c.field("Buttons", &ToggleButtons::Buttons);
  c.op("Toggle", &ToggleButtons::Toggle);
}
PF_REGISTER(ToggleButtons)
