// One button of the level grid: its number, its lock badge and its touch handler.
#pragma once

#include "platform/engine/engine.h"

namespace pf {
class Button;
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

  void onCreate() override;
  void onEnable() override;
  void UpdateUI();
  void SetLevelNo(int mlevelNo);
  void ButtonClicked();
  void UnlockLevel();
  void LockLevel();
  static void describe(pf::ClassBuilder<Level>& c);
};
