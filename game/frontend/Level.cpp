/*
 * Draws one level button from its number, its Locked flag and the results kept by progress, and
 * passes presses to levelSelection. UpdateUI does the drawing and runs on each enable and after
 * SetLevelNo, so a new number also brings its own stars and time.
 */
#include "game/frontend/Level.h"

#include <string>

#include "game/economy/LevelProgress.h"
#include "game/frontend/LevelSelection.h"
#include "platform/engine/registry_fields.h"
#include "platform/ui/controls.h"

void Level::onCreate() {
  levelButton = get<pf::Button>();
  if (levelButton) levelButton->onClick.addListener([this] { ButtonClicked(); }, this, "Level");
  // The badge goes on at creation; the enable hook that follows shows the state UnlockLevel left.
  if (LockImage) LockImage->setActive(true);
}

void Level::onEnable() { UpdateUI(); }

void Level::UpdateUI() {
  if (levelNoText) levelNoText->text = std::to_string(levelNo);
  if (LockImage) LockImage->setActive(Locked);
  if (lockedLook) lockedLook->setActive(Locked);
  // Progress is looked up for numbers from 1 up; a button still at 0 shows no stars and no time.
  int earned = levelNo > 0 ? progress::bestStars(levelNo) : 0;
  for (size_t i = 0; i < starImages.size(); ++i)
    if (pf::Image* star = starImages[i].get()) {
      // With 2 stars earned, indexes 0 and 1 are lit and index 2 is not; an empty slot is skipped
      // without shifting the others.
      bool lit = int(i) < earned;
      star->sprite = lit ? earnedStarSprite : emptyStarSprite;
      star->color = lit ? earnedStarColor : emptyStarColor;
    }
  if (bestTimeText) {
    int ms = levelNo > 0 ? progress::bestTimeMs(levelNo) : 0;
    char buf[16];
    bestTimeText->text = ms > 0 ? progress::formatTime(ms, buf) : "";
  }
}

void Level::SetLevelNo(int mlevelNo) {
  levelNo = mlevelNo;
  UpdateUI();
}

// Locked is not tested here: a locked button passes its press on too.
void Level::ButtonClicked() {
  if (levelSelection) levelSelection->LevelButtonClicked(this);
}

// Changes the flag and the badge only; lockedLook follows at the next UpdateUI.
void Level::UnlockLevel() {
  if (LockImage) LockImage->setActive(false);
  Locked = false;
}

void Level::LockLevel() {
  if (LockImage) LockImage->setActive(true);
  Locked = true;
}

void Level::describe(pf::ClassBuilder<Level>& c) {
  c.field("levelNo", &Level::levelNo);
  c.field("levelSelection", &Level::levelSelection);
  c.field("levelNoText", &Level::levelNoText);
  c.field("LockImage", &Level::LockImage);
  c.field("Locked", &Level::Locked);
  c.field("starImages", &Level::starImages);
  c.field("earnedStarSprite", &Level::earnedStarSprite);
  c.field("emptyStarSprite", &Level::emptyStarSprite);
  c.field("earnedStarColor", &Level::earnedStarColor);
  c.field("emptyStarColor", &Level::emptyStarColor);
  c.field("bestTimeText", &Level::bestTimeText);
  c.field("lockedLook", &Level::lockedLook);
  c.op("UpdateUI", &Level::UpdateUI);
  c.op("SetLevelNo", &Level::SetLevelNo);
  c.op("ButtonClicked", &Level::ButtonClicked);
  c.op("UnlockLevel", &Level::UnlockLevel);
  c.op("LockLevel", &Level::LockLevel);
}
PF_REGISTER(Level)
