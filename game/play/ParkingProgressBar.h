// The bar a parking bay shows while the vehicle stands in it: it counts 1..100 one step every
// 0.03 s (scaled time) and then completes the level. Deactivating it stops the count and resets it.
// A second ShowProgress while one is running adds a second count to the same value, so the bar
// fills twice as fast; the first to pass 100 completes the level and hides the bar.
#pragma once

#include "platform/engine/object.h"
#include "platform/engine/sequence.h"

class GameManager;
class Task;
class iBar;

class ParkingProgressBar : public pf::Behaviour {
 public:
  pf::Ref<GameManager> gameManager;  // empty: the scene's play controller
  pf::Ref<iBar> progressBar;
  float barValue = 0;
  pf::Ref<Task> task;  // stored by ShowProgress; nothing reads it

  void ShowProgress(Task* mTask);
  void CarParked();

  void onDisable() override;
  static void describe(pf::ClassBuilder<ParkingProgressBar>& c);

 private:
  pf::Sequence fill();
};
