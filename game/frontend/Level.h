// One button of the level grid: its number, its lock badge and its touch handler, and what the
// player has achieved on the level: the stars earned (empty outlines for the rest), the best time,
// and a dimmed look while it is locked.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace pf {
class Button;
class Image;
class Text;
}  // namespace pf

class LevelSelection;

class Level : public pf::Behaviour {
 public:
  int levelNo = 0;  // 1-based; LevelSelection numbers the buttons from their order
  pf::Ref<LevelSelection> levelSelection;
  pf::Ref<pf::Text> levelNoText;  // optional
  pf::Ref<pf::SceneObject> LockImage;
  bool Locked = true;
  pf::Ref<pf::Button> levelButton;  // found on this object at creation
  // Optional progress badges.
  std::vector<pf::Ref<pf::Image>> starImages;  // one per star the level can earn
  std::string earnedStarSprite = "Star", emptyStarSprite = "StarOutline";
  pf::Color earnedStarColor{1.0f, 0.835f, 0.29f, 1}, emptyStarColor{1, 1, 1, 0.55f};
  pf::Ref<pf::Text> bestTimeText;           // the best time, empty when never completed
  pf::Ref<pf::SceneObject> lockedLook;      // a shade over the button, active while locked

  void onCreate() override;
  void onEnable() override;
  void UpdateUI();
  void SetLevelNo(int mlevelNo);
  void ButtonClicked();
  void UnlockLevel();
  void LockLevel();
  static void describe(pf::ClassBuilder<Level>& c);
};
