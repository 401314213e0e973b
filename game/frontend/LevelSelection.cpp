#include "game/frontend/LevelSelection.h"

#include <algorithm>

#include "game/frontend/Level.h"
#include "game/frontend/LevelsPageController.h"
#include "game/frontend/SelectionManager.h"
#include "platform/engine/registry_fields.h"
#include "platform/store/prefs.h"

void LevelSelection::onStart() {
  SelectedLevel = 1;
  // A store may hold anything (a hand edit, a store of a game with more levels): use a value
  // inside the grid, say so once, and leave the store as it is.
  int count = int(Levels.size());
  UnlockedLevels = pf::Prefs::getIntIn("UnlockedLevels", 1, 1, std::max(1, count));
  SetLevels();
  if (Level* l = levelAt(UnlockedLevels - 1)) Select(l);
}

void LevelSelection::onFrame() {
  // Here Return acts on the press; the menu and the garage act on the release.
  pf::Input& in = pf::Engine::current().input();
  if (in.keysReach(&object()) && in.keyDown(pf::Key::Return)) Next();
}

Level* LevelSelection::levelAt(int index) const {
  if (index < 0 || index >= int(Levels.size()) || !Levels[size_t(index)]) return nullptr;
  return Levels[size_t(index)]->get<Level>();
}

void LevelSelection::SetLevels() {
  for (int i = 0; i < int(Levels.size()); ++i)
    if (Level* l = levelAt(i)) {
      l->levelNo = i + 1;
      l->UpdateUI();
    }
  UnlockLevels(Levels, UnlockedLevels);
}

void LevelSelection::UnlockLevels(const std::vector<pf::Ref<pf::SceneObject>>& array,
                                  int MaxLevelNo) {
  int n = std::min(MaxLevelNo, int(array.size()));
  for (int i = 0; i < n; ++i)
    if (array[size_t(i)])
      if (Level* l = array[size_t(i)]->get<Level>()) l->UnlockLevel();
}

void LevelSelection::Select(Level* mlevel) {
  if (!mlevel) return;
  SetArrayDefault(Levels);
  SelectedLevel = mlevel->levelNo;
  if (levelPageController) levelPageController->SelectLevel(mlevel->levelNo);
}

void LevelSelection::SetArrayDefault(const std::vector<pf::Ref<pf::SceneObject>>& array) {
  for (auto& b : array)
    if (b) b->transform().setLocalScale({1, 1, 0});
}

void LevelSelection::LevelButtonClicked(Level* mlevel) {
  if (!mlevel) return;
  Select(mlevel);
  if (UnlockedLevels >= SelectedLevel) Next();
}

void LevelSelection::Next() {
  if (UnlockedLevels < SelectedLevel) return;
  pf::Prefs::setInt("Level", SelectedLevel);
  if (selectionManager) selectionManager->ShowGamePlay();
}

void LevelSelection::Back() {}

void LevelSelection::describe(pf::ClassBuilder<LevelSelection>& c) {
  c.field("selectionManager", &LevelSelection::selectionManager);
  c.field("levelPageController", &LevelSelection::levelPageController);
  c.field("Levels", &LevelSelection::Levels);
  c.field("UnlockedLevels", &LevelSelection::UnlockedLevels);
  c.field("SelectedLevel", &LevelSelection::SelectedLevel);
  c.op("SetLevels", &LevelSelection::SetLevels);
  c.op("Select", &LevelSelection::Select);
  c.op("LevelButtonClicked", &LevelSelection::LevelButtonClicked);
  c.op("Next", &LevelSelection::Next);
  c.op("Back", &LevelSelection::Back);
}
PF_REGISTER(LevelSelection)
