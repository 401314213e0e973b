// The difficulty and weather panel. Its dialogue holds two toggle groups; closing the dialogue
// through HideModeSelectionDialogue is what stores the choice ("Difficulty", "Weather"), the first
// lit toggle of each group in panel order winning. The toggles show the stored choice at the
// panel's first showing in a load of the menus and again whenever Back leaves it unstored; nothing
// here turns a toggle off (the toggle groups of the scene do that).
#pragma once

#include "platform/engine/engine.h"
#include "platform/ui/controls.h"

class SelectionManager;

class ModeSelection : public pf::Behaviour {
 public:
  pf::Ref<SelectionManager> selectionManager;
  pf::Ref<pf::SceneObject> modeSelectionDialogue;
  pf::Ref<pf::Toggle> easyToggle, mediumToggle, hardToggle;
  pf::Ref<pf::Toggle> sunnyModeToggle, nightModeToggle, raingModeToggle, snowModeToggle;

  void UpdateUI();
  void ShowModeSelectionDialogue();
  void HideModeSelectionDialogue();
  void SetDifficultyModes();
  void SetWeatherModes();
  void Back();

  void onStart() override { UpdateUI(); }
  static void describe(pf::ClassBuilder<ModeSelection>& c);
};
