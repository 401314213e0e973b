/*
 * Turns saved progress into the state of the level buttons, and a chosen level into the start of
 * play. The same unlocked count decides which buttons respond and which levels SelectLevel
 * accepts.
 */
#include "frontend/LevelSelection.h"

#include <algorithm>

#include "frontend/SelectionManager.h"
#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"
#include "platform/store/prefs.h"
#include "platform/ui/controls.h"

namespace {
// With 10 buttons, a stored 0 gives 1 and a stored 25 gives 10. The inner max keeps clamp's bounds
// in order when there are no buttons.
int unlockedCount(int buttons) {
  return std::clamp(pf::Prefs::getInt("UnlockedLevels", 1), 1, std::max(1, buttons));
}
}  // namespace

void LevelSelection::onEnable() {
  if (!levelButtons) return;
  int n = int(levelButtons->childCount());
  int unlocked = unlockedCount(n);
  for (int i = 0; i < n; ++i) {
    pf::SceneObject* b = levelButtons->child(size_t(i));
    // The index is 0-based: with 3 unlocked, children 0 to 2 respond.
    if (auto* btn = b->get<pf::Button>()) btn->interactable = i < unlocked;
    if (pf::SceneObject* lock = b->find("Lock")) lock->setActive(i >= unlocked);
  }
}

void LevelSelection::SelectLevel(int level) {
  int n = levelButtons ? int(levelButtons->childCount()) : 0;
  if (level < 1 || level > unlockedCount(n)) {
    pf::Log::info("Level " + std::to_string(level) + " is locked");
    return;
  }
  // Stored first, so the choice is in place before play is shown.
  pf::Prefs::setInt("Level", level);
  if (selectionManager) selectionManager->ShowGamePlay();
}

void LevelSelection::Back() {
  if (selectionManager) selectionManager->ShowVehicleSelection();
}

void LevelSelection::describe(pf::ClassBuilder<LevelSelection>& c) {
  c.field("selectionManager", &LevelSelection::selectionManager);
  c.field("levelButtons", &LevelSelection::levelButtons);
  c.op("SelectLevel", &LevelSelection::SelectLevel);
  c.op("Back", &LevelSelection::Back);
}
PF_REGISTER(LevelSelection)
