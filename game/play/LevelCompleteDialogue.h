// The results panel of the play scene. Opened once when the level ends: works out the time used,
// the earning, a random time bonus and the total, pays the total into Cash, raises
// "UnlockedLevels" for a completed level, plays the complete or fail sound, and counts the numbers
// up on its labels. Its start hook raises "UnlockedLevels" by a second rule bounded at 40 levels.
// A completed level earns 1 to 3 stars, revealed on the complete banner and kept as the level's
// best with its best time (game/economy/LevelProgress.h).
#pragma once

#include "platform/engine/object.h"
#include "game/play/RunResults.h"
#include "game/play/LevelManager.h"

class GameManager;
namespace pf {
class Text;
}

class LevelCompleteDialogue : public pf::Behaviour {
 public:
  pf::Ref<GameManager> gameManager;
  pf::Ref<pf::SceneObject> dialogue;
  pf::Ref<pf::SceneObject> levelCompleteSound;  // objects carrying a sound source
  pf::Ref<pf::SceneObject> levelFailSound;
  pf::Ref<pf::SceneObject> levelCompleteObj;
  pf::Ref<pf::SceneObject> levelFailObj;
  pf::Ref<pf::Text> failReasonText;  // on the fail banner: why (time up, water, hurdle, health)
  pf::Ref<pf::Text> levelNoText;
  pf::Ref<pf::Text> timeMinText;
  pf::Ref<pf::Text> timeSecText;
  pf::Ref<pf::Text> earningText;
  pf::Ref<pf::Text> bonusText;
  pf::Ref<pf::Text> totalText;
  // Shown when the run beats the level's best time (optional).
  pf::Ref<pf::SceneObject> newBestObj;
  int time = 0;
  int earning = 0;
  int bonus = 0;
  int total = 0;
  int stars = 0;  // earned by this run: what the complete banner's star display reveals
  bool newBest = false;

  void ShowDialogue(LevelManager* levelManager);
  // The results of a run shown again after its replay: the same numbers, nothing paid or unlocked
  // (during a replay ShowDialogue does this too). Any number of times.
  void ShowSeen(const RunResults& shown);
  // Plays the run of these results again (the results' replay button).
  void WatchReplay();

  void onStart() override;
  void onFrame() override;  // R restarts, as the card's RESTART does
  static void describe(pf::ClassBuilder<LevelCompleteDialogue>& c);

  // Levels from 1 to this minus one unlock their successor in the start hook.
  static constexpr int kStartUnlockBound = 40;
  // "UnlockedLevels" one up, from 0 when it is absent or below 0 (the unlock rules call this).
  static void raiseUnlockedLevels();

 private:
  bool shown_ = false;
  bool seen_ = false;  // showing the results of a run again, after its replay
  static void playSound(pf::SceneObject* source);
  static void countTo(pf::Text* label, int value);
  void showStars(int count, bool best);
};
