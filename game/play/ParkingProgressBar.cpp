/*
 * Runs the timed fill and, at its end, marks the level complete and hides its own object. Hiding
 * also cancels a fill under way and empties the meter.
 */
#include "game/play/ParkingProgressBar.h"

#include "platform/engine/registry_fields.h"
#include "game/play/GameManager.h"
#include "game/play/Task.h"
#include "game/ui/iBar.h"

void ParkingProgressBar::ShowProgress(Task* mTask) {
  startSequence(fill());
  task = mTask;
}

pf::Sequence ParkingProgressBar::fill() {
  // 1, 2, ... 101 go to the meter; it drops 101, so it shows 100 during the last wait.
  while (barValue <= 100) {
    barValue += 1;
    if (progressBar) progressBar->CurrentValue(barValue);
    // 101 waits of 0.03 s make the whole fill last about three seconds.
    co_await pf::seconds(0.03);
  }
  CarParked();
}

void ParkingProgressBar::CarParked() {
  GameManager* gm = gameManager ? gameManager.get() : GameManager::Instance();
  gm->levelComplete = true;
  object().setActive(false);
}

void ParkingProgressBar::onDisable() {
  stopSequences();
  // Left at 101, the next fill would skip its loop and complete the level at once.
  barValue = 0;
  if (progressBar) progressBar->CurrentValue(0);
}

void ParkingProgressBar::describe(pf::ClassBuilder<ParkingProgressBar>& c) {
  c.field("gameManager", &ParkingProgressBar::gameManager);
  c.field("progressBar", &ParkingProgressBar::progressBar);
  c.field("barValue", &ParkingProgressBar::barValue);
  c.field("task", &ParkingProgressBar::task);
  c.op("ShowProgress", &ParkingProgressBar::ShowProgress);
  c.op("CarParked", &ParkingProgressBar::CarParked);
}
PF_REGISTER(ParkingProgressBar)
