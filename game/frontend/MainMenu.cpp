/*
 * Leads from the main menu to the vehicle panel, through the Next op or when Return is released
 * while keys reach this panel.
 */
#include "game/frontend/MainMenu.h"

#include "game/frontend/SelectionManager.h"
#include "platform/engine/registry_fields.h"

void MainMenu::onFrame() {
  pf::Input& in = pf::Engine::current().input();
  if (in.keysReach(&object()) && in.keyUp(pf::Key::Return)) Next();
}

void MainMenu::Next() {
  // Either reference may be unset; its step is then skipped.
  if (loading) loading->setActive(true);
  if (selectionManager) selectionManager->ShowVehicleSelection();
}

void MainMenu::describe(pf::ClassBuilder<MainMenu>& c) {
  c.field("selectionManager", &MainMenu::selectionManager);
  c.field("loading", &MainMenu::loading);
  c.op("Next", &MainMenu::Next);
  c.op("Back", &MainMenu::Back);
  c.op("MoreApps", &MainMenu::MoreApps);
  c.op("RateUs", &MainMenu::RateUs);
}
PF_REGISTER(MainMenu)
