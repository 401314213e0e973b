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

  void ResetCar() {}
  void UpdateUI();

  // "m:s" of a time left in seconds, truncated toward zero; seconds are not padded ("2:5").
  static std::string formatTime(float seconds);

  void onStart() override;
  void onLateFrame() override { UpdateUI(); }
  static void describe(pf::ClassBuilder<UiManager>& c);
};
