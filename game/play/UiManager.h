// The heads-up display: time left, health and checkpoints, redrawn after every frame hook so it
// shows the state at the end of the frame (also while paused and after the level ended).
#pragma once

#include <string>

#include "platform/engine/engine.h"

namespace pf {
class Text;
class Button;
}  // namespace pf

class UiManager : public pf::Behaviour {
 public:
  pf::Ref<pf::Text> timeText;
  pf::Ref<pf::Text> healthText;
  pf::Ref<pf::Text> scoreText;
  pf::Ref<pf::Text> earningText;
  pf::Ref<pf::Text> checkPointText;
  pf::Ref<pf::Button> resetButton;

  // RESET: a stuck or flipped car is put back on its wheels, at rest, on the nearest free spot of
  // the level's route (the spawn point when the level has none), facing along it. Once every
  // kResetEvery seconds of level time; nothing while paused or after the level ended.
  static constexpr float kResetEvery = 3;
  void ResetCar();
  // Refreshes the display: time, health, checkpoints, SCORE (the coins of this level) and
  // EARNING (the cash this run has earned so far, "$40").
  void UpdateUI();

  // "m:ss" of a time left in seconds, truncated toward zero ("2:05", "0:09").
  static std::string formatTime(float seconds);

  void onStart() override;
  void onLateFrame() override { UpdateUI(); }
  static void describe(pf::ClassBuilder<UiManager>& c);

 private:
  double lastReset_ = -1e9;
};
