/*
 * Translates between the stored difficulty and weather strings and the toggles, in both
 * directions. UpdateUI reads the strings and lights the matching toggles; closing the dialogue
 * finds the lit toggles and writes their strings. Each direction runs on a table of string and
 * toggle pairs, handled by the two helpers at the top.
 */
#include "game/frontend/ModeSelection.h"

#include <string>
#include <utility>

#include "game/frontend/SelectionManager.h"
#include "platform/engine/registry_fields.h"
#include "platform/store/prefs.h"

namespace {
using Choice = std::pair<const char*, const pf::Ref<pf::Toggle>*>;

// Only ever turns a toggle on. A stored string that matches no entry changes nothing, so the
// toggles stay as they were.
void turnOnMatching(const std::string& stored, std::initializer_list<Choice> choices) {
  for (const auto& [value, toggle] : choices)
    if (stored == value) {
      // An unset toggle is passed over, but the search still ends at its entry.
      if (pf::Toggle* t = toggle->get()) t->setIsOn(true);
      return;
    }
}

// Table order decides: with Easy and Hard both on, "Easy" is stored. With none on, nothing is
// written and the earlier choice stays in the store.
void storeFirstOn(const char* key, std::initializer_list<Choice> choices) {
  for (const auto& [value, toggle] : choices)
    if (pf::Toggle* t = toggle->get(); t && t->isOn) {
      pf::Prefs::setString(key, value);
      return;
    }
}
}  // namespace

void ModeSelection::UpdateUI() {
  // The second argument is the choice shown while nothing is stored yet.
  turnOnMatching(pf::Prefs::getString("Difficulty", "Easy"),
                 {{"Easy", &easyToggle}, {"Medium", &mediumToggle}, {"Hard", &hardToggle}});
  turnOnMatching(pf::Prefs::getString("Weather", "Sunny"), {{"Sunny", &sunnyModeToggle},
                                                            {"Night", &nightModeToggle},
                                                            {"Raining", &raingModeToggle},
                                                            {"Snow", &snowModeToggle}});
}

void ModeSelection::ShowModeSelectionDialogue() {
  if (pf::SceneObject* d = modeSelectionDialogue.get()) d->setActive(true);
}

void ModeSelection::HideModeSelectionDialogue() {
  SetDifficultyModes();
  SetWeatherModes();
  if (pf::SceneObject* d = modeSelectionDialogue.get()) d->setActive(false);
}

// The key and the strings must match those in UpdateUI, or a stored choice would light no toggle
// when it is read back.
void ModeSelection::SetDifficultyModes() {
  storeFirstOn("Difficulty",
               {{"Easy", &easyToggle}, {"Medium", &mediumToggle}, {"Hard", &hardToggle}});
}

void ModeSelection::SetWeatherModes() {
  storeFirstOn("Weather", {{"Sunny", &sunnyModeToggle},
                           {"Night", &nightModeToggle},
                           {"Raining", &raingModeToggle},
                           {"Snow", &snowModeToggle}});
}

// Leaves without storing, unlike HideModeSelectionDialogue, and reads the store again.
void ModeSelection::Back() {
  UpdateUI();  // what was clicked but not stored is dropped
  if (selectionManager) selectionManager->ShowMainMenu();
}

void ModeSelection::describe(pf::ClassBuilder<ModeSelection>& c) {
  c.field("selectionManager", &ModeSelection::selectionManager);
  c.field("modeSelectionDialogue", &ModeSelection::modeSelectionDialogue);
  c.field("easyToggle", &ModeSelection::easyToggle);
  c.field("mediumToggle", &ModeSelection::mediumToggle);
  c.field("hardToggle", &ModeSelection::hardToggle);
  c.field("sunnyModeToggle", &ModeSelection::sunnyModeToggle);
  c.field("nightModeToggle", &ModeSelection::nightModeToggle);
  c.field("raingModeToggle", &ModeSelection::raingModeToggle);
  c.field("snowModeToggle", &ModeSelection::snowModeToggle);
  c.op("UpdateUI", &ModeSelection::UpdateUI);
  c.op("ShowModeSelectionDialogue", &ModeSelection::ShowModeSelectionDialogue);
  c.op("HideModeSelectionDialogue", &ModeSelection::HideModeSelectionDialogue);
  c.op("SetDifficultyModes", &ModeSelection::SetDifficultyModes);
  c.op("SetWeatherModes", &ModeSelection::SetWeatherModes);
  c.op("Back", &ModeSelection::Back);
}
PF_REGISTER(ModeSelection)
