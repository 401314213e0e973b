/*
 * Leads from this panel back to the main menu through the selection manager, and does nothing when
 * none is set.
 */
#include "frontend/ModeSelection.h"

#include "frontend/SelectionManager.h"
#include "platform/engine/registry_fields.h"

void ModeSelection::Back() {
  if (selectionManager) selectionManager->ShowMainMenu();
}

void ModeSelection::describe(pf::ClassBuilder<ModeSelection>& c) {
  c.field("selectionManager", &ModeSelection::selectionManager);
  c.op("Back", &ModeSelection::Back);
}
PF_REGISTER(ModeSelection)
