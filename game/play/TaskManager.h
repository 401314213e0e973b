// A level's task sequencer: announces the first open task when the level starts and, as tasks are
// reported complete, marks and drops them, handing a switchable task over to its next one.
// Completing tasks never completes the level; the level's outcome flags do that.
#pragma once

#include <vector>

#include "platform/engine/object.h"

class Task;
class TaskDialogue;

class TaskManager : public pf::Behaviour {
 public:
  pf::Ref<TaskDialogue> taskDialogue;
  std::vector<pf::Ref<Task>> taskList;

  void ShowTask(Task* mTask);
  // Completing a task twice marks it again; a switchable one then re-announces its next task.
  void CompleteTask(Task* mTask);

  void onStart() override;
  static void describe(pf::ClassBuilder<TaskManager>& c);
};
