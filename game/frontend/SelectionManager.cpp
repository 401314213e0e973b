/*
 * Switches between the front end's panels and starts the play scene. Each panel switch turns all
 * four panels off through HideAll and then one on, so it does not matter which was active before.
 * The first panel is picked at start from the stored "State"; after that the panels call the Show
 * methods themselves.
 */
#include "game/frontend/SelectionManager.h"

#include "game/ads/Admob.h"
#include "game/frontend/LevelSelection.h"
#include "game/frontend/MainMenu.h"
#include "game/frontend/ModeSelection.h"
#include "game/frontend/VehicleSelection.h"
#include "platform/engine/registry_fields.h"
#include "platform/store/prefs.h"

namespace {
// Skips an unset panel, so a scene may leave some of the four out.
void show(pf::Behaviour* panel, bool on) {
  if (panel) panel->object().setActive(on);
}
}  // namespace

void SelectionManager::onStart() {
  // Anything but this exact string, a missing entry included, leads to the main menu.
  if (pf::Prefs::getString("State", "") == "LevelSelection")
    ShowLevelSelection();
  else
    ShowMainMenu();
}

void SelectionManager::HideAll() {
  show(mainMenu.get(), false);
  show(vehicleSelection.get(), false);
  show(levelSelection.get(), false);
  show(modeSelection.get(), false);
}

void SelectionManager::ShowMainMenu() {
  HideAll();
  show(mainMenu.get(), true);
}

void SelectionManager::ShowVehicleSelection() {
  HideAll();
  show(vehicleSelection.get(), true);
  // Asked for on every switch to this panel, after the panel has been made active.
  Admob::Instance()->ShowInterstitial();
}

void SelectionManager::ShowLevelSelection() {
  HideAll();
  show(levelSelection.get(), true);
}

void SelectionManager::ShowModeSelection() {
  HideAll();
  show(modeSelection.get(), true);
}

void SelectionManager::ShowGamePlay() {
  pf::Engine::current().loadScene("Game Play");
  // Runs after loadScene returns, so this object must still exist at that point.
  if (loading) loading->setActive(true);
}

void SelectionManager::describe(pf::ClassBuilder<SelectionManager>& c) {
  c.field("mainMenu", &SelectionManager::mainMenu);
  c.field("vehicleSelection", &SelectionManager::vehicleSelection);
  c.field("levelSelection", &SelectionManager::levelSelection);
  c.field("modeSelection", &SelectionManager::modeSelection);
  c.field("loading", &SelectionManager::loading);
  c.op("HideAll", &SelectionManager::HideAll);
  c.op("ShowMainMenu", &SelectionManager::ShowMainMenu);
  c.op("ShowVehicleSelection", &SelectionManager::ShowVehicleSelection);
  c.op("ShowLevelSelection", &SelectionManager::ShowLevelSelection);
  c.op("ShowModeSelection", &SelectionManager::ShowModeSelection);
  c.op("ShowGamePlay", &SelectionManager::ShowGamePlay);
}
PF_REGISTER(SelectionManager)
