/*
 * Announces tasks through a TaskDialogue and takes them off taskList as they are completed.
 */
#include "game/play/TaskManager.h"

#include <algorithm>

#include "platform/engine/registry_fields.h"
#include "game/play/Task.h"
#include "game/play/TaskDialogue.h"

void TaskManager::onStart() {
  if (taskList.empty()) return;
  if (taskDialogue) taskDialogue->ShowTaskDialogue(taskList.front().get());
}

void TaskManager::ShowTask(Task* mTask) {
  if (taskDialogue) taskDialogue->ShowTaskDialogue(mTask);
}

void TaskManager::CompleteTask(Task* mTask) {
  if (!mTask) return;
  if (mTask->switchAbleTask) {
    mTask->object().setActive(false);
    // The finished task's object is hidden even when no next task is set; then nothing is
    // announced.
    if (Task* next = mTask->nextTask.get()) {
      next->object().setActive(true);
      ShowTask(next);
    }
  }
  mTask->isComplete = true;
  // A task that is not in the list has still been marked and handed over above. Only the first
  // matching entry is erased.
  auto it = std::find_if(taskList.begin(), taskList.end(),
                         [mTask](const pf::Ref<Task>& t) { return t.get() == mTask; });
  if (it != taskList.end()) taskList.erase(it);
}

void TaskManager::describe(pf::ClassBuilder<TaskManager>& c) {
  c.field("taskDialogue", &TaskManager::taskDialogue);
  c.field("taskList", &TaskManager::taskList);
  c.op("ShowTask", &TaskManager::ShowTask);
  c.op("CompleteTask", &TaskManager::CompleteTask);
}
PF_REGISTER(TaskManager)
