#include "game/frontend/LevelSelection.h"

#include <algorithm>
#include <cmath>

#include "game/frontend/Level.h"
#include "game/frontend/LevelsPageController.h"
#include "game/frontend/SelectionManager.h"
#include "platform/engine/registry_fields.h"
#include "platform/store/prefs.h"
#include "platform/ui/notices.h"
#include "platform/ui/ui_system.h"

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
  pf::Input& in = pf::Engine::current().input();
  if (!in.keysReach(&object())) return;
  moveByKeys(in);
  // Here Return acts on the press; the menu and the garage act on the release. A level the
  // arrows moved to has the focus, and the focus took that Return (it presses the level).
  if (in.keyDown(pf::Key::Return)) Next();
}

// The arrows walk the grid from the focused level (the selected one before the first move),
// across page ends: the page turns with them. PageUp and PageDown turn a whole page.
void LevelSelection::moveByKeys(pf::Input& in) {
  int count = int(Levels.size());
  if (count == 0) return;
  int perPage = levelPageController ? std::max(1, levelPageController->levelsOnEachPage) : count;
  int columns = std::max(1, rowLength());
  int step = in.keyDown(pf::Key::Left)       ? -1
             : in.keyDown(pf::Key::Right)    ? 1
             : in.keyDown(pf::Key::Up)       ? -columns
             : in.keyDown(pf::Key::Down)     ? columns
             : in.keyDown(pf::Key::PageUp)   ? -perPage
             : in.keyDown(pf::Key::PageDown) ? perPage
                                             : 0;
  if (step == 0) return;
  auto* ui = pf::Engine::current().system<pf::UiSystem>();
  int from = SelectedLevel;
  if (pf::SceneObject* f = ui ? ui->focus() : nullptr)
    if (Level* l = f->get<Level>()) from = l->levelNo;
  int to = std::clamp(from + step, 1, count);
  Level* l = levelAt(to - 1);
  if (!l) return;
  Select(l);  // shows its page
  if (ui) ui->setFocus(&l->object());
}

// Buttons in the first row of the grid's first page (the rows of every page are alike).
int LevelSelection::rowLength() const {
  Level* first = levelAt(0);
  if (!first) return 1;
  auto* firstRect = first->object().get<pf::RectTransform>();
  if (!firstRect) return 1;
  float y = firstRect->anchoredPosition.y;
  int n = 0;
  for (size_t i = 0; i < Levels.size(); ++i) {
    Level* l = levelAt(int(i));
    if (!l || l->object().parent() != first->object().parent()) break;
    auto* rt = l->object().get<pf::RectTransform>();
    if (!rt || std::abs(rt->anchoredPosition.y - y) > 1) break;
    ++n;
  }
  return n;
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
  if (UnlockedLevels >= SelectedLevel)
    Next();
  else if (auto* notices = pf::Engine::current().system<pf::Notices>())
    notices->show("Level " + std::to_string(SelectedLevel) + " is locked: finish level " +
                      std::to_string(UnlockedLevels) + " to open the next one",
                  2.5f);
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
