// The results panel of the play scene. Opened once when the level ends: works out the time used,
// the earning, a random time bonus and the total, pays the total into Cash, raises
// "UnlockedLevels" for a completed level, plays the complete or fail sound, and counts the numbers
// up on its labels. Its start hook raises "UnlockedLevels" by a second rule bounded at 40 levels.
// A completed level earns 1 to 3 stars, revealed on the complete banner and kept as the level's
// best with its best time (game/economy/LevelProgress.h). Once the run is kept, a BEST RUN button
// (or B) plays the level's kept best run when that is another run than this one.
#pragma once

#include <optional>

#include "game/play/LevelManager.h"
#include "game/play/RunResults.h"
#include "platform/engine/object.h"
#include "platform/vehicle/run_recording.h"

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
  // Shown while the level keeps a best run other than this one (optional).
  pf::Ref<pf::SceneObject> bestRunButton;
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
  // Plays the level's kept best run; these results come back after it.
  void WatchBest();
  // Reads the level's kept best run and shows the BEST RUN button when there is one other than
  // the run of these results. The play controller calls it once the run is kept.
  void refreshBestRun();

  void onStart() override;
  void onFrame() override;  // R restarts, as the card's RESTART does; B plays the best run
  static void describe(pf::ClassBuilder<LevelCompleteDialogue>& c);

  // Levels from 1 to this minus one unlock their successor in the start hook.
  static constexpr int kStartUnlockBound = 40;
  // "UnlockedLevels" one up, from 0 when it is absent or below 0 (the unlock rules call this).
  static void raiseUnlockedLevels();

 private:
  bool shown_ = false;
  bool seen_ = false;                     // showing the results of a run again, after its replay
  std::optional<pf::RunRecording> best_;  // the level's kept best run, while it is another
  // The run these results belong to, if it was recorded; and what they show.
  const pf::RunRecording* ownRun() const;
  RunResults shownResults() const;
  static void playSound(pf::SceneObject* source);
  static void countTo(pf::Text* label, int value);
  void showStars(int count, bool best);
};
