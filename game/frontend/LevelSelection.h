// The level grid panel: one button per level of the play scene, unlocked strictly in order up to
// "UnlockedLevels". Touching an unlocked level stores "Level" and starts play at once; touching a
// locked one only selects it (and shows its page).
#pragma once

#include <vector>

#include "platform/engine/engine.h"

class Level;
class LevelsPageController;
class SelectionManager;

class LevelSelection : public pf::Behaviour {
 public:
  pf::Ref<SelectionManager> selectionManager;
  pf::Ref<LevelsPageController> levelPageController;  // optional: set when the buttons are paged
  // The level buttons in level order (index 0 is level 1); the page controller fills it at its
  // creation, or it is authored.
  std::vector<pf::Ref<pf::SceneObject>> Levels;
  int UnlockedLevels = 1;
  int SelectedLevel = 1;

  void onStart() override;
  void onFrame() override;
  void SetLevels();
  void UnlockLevels(const std::vector<pf::Ref<pf::SceneObject>>& array, int MaxLevelNo);
  void Select(Level* mlevel);
  void SetArrayDefault(const std::vector<pf::Ref<pf::SceneObject>>& array);
  void LevelButtonClicked(Level* mlevel);
  void Next();
  void Back();
  static void describe(pf::ClassBuilder<LevelSelection>& c);

 private:
  Level* levelAt(int index) const;
  void moveByKeys(pf::Input& in);
  int rowLength() const;
};
