/*
 * Counts barValue up on a timer, shows each value on the bar and, when full, deactivates its own
 * object; onDisable then stops the count and zeroes the bar for the next ShowProgress.
 */
#include "game/play/ProgressBar.h"

#include "platform/engine/registry_fields.h"
#include "game/play/Task.h"
#include "game/ui/iBar.h"

void ProgressBar::ShowProgress(Task* mTask) {
  startSequence(fill());
  task = mTask;
}

pf::Sequence ProgressBar::fill() {
  // Starting from 0 the body runs 101 times, about 3 seconds.
  while (barValue <= 100) {
    barValue += 1;
    if (bar) bar->setValue(barValue);
    co_await pf::seconds(0.03);
  }
  CarParked();
}

void ProgressBar::CarParked() { object().setActive(false); }

void ProgressBar::onDisable() {
  stopSequences();
  barValue = 0;
  if (bar) bar->setValue(0);
}

void ProgressBar::describe(pf::ClassBuilder<ProgressBar>& c) {
  c.field("bar", &ProgressBar::bar);
  c.field("barValue", &ProgressBar::barValue);
  c.field("task", &ProgressBar::task);
  c.op("ShowProgress", &ProgressBar::ShowProgress);
  c.op("CarParked", &ProgressBar::CarParked);
}
PF_REGISTER(ProgressBar)
