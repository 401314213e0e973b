// A plain progress bar with the parking bar's count (1..100, one step every 0.03 s) that completes
// nothing: when full it only hides itself. Drawn with iBar.setValue, without animation.
#pragma once

#include "platform/engine/object.h"
#include "platform/engine/sequence.h"

class Task;
class iBar;

class ProgressBar : public pf::Behaviour {
 public:
  pf::Ref<iBar> bar;
  float barValue = 0;
  pf::Ref<Task> task;  // stored by ShowProgress; nothing reads it

  void ShowProgress(Task* mTask);
  void CarParked();

  void onDisable() override;
  static void describe(pf::ClassBuilder<ProgressBar>& c);

 private:
  pf::Sequence fill();
};
