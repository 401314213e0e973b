/*
 * Copies a task's name and description into the pop-up's texts and schedules the calls that show
 * and then hide its panel.
 */
#include "game/play/TaskDialogue.h"

#include "platform/engine/registry_fields.h"
#include "platform/ui/controls.h"
#include "game/play/Task.h"

void TaskDialogue::ShowTaskDialogue(Task* mTask) {
  if (!mTask) return;
  if (title) title->text = mTask->taskName;
  if (content) content->text = mTask->taskDescription;
  // Both calls are named by string, matching ops registered in describe(), so a rename has to
  // change both places.
  callLater("Visible", 1);
  callLater("HideTaskDialogue", 5);
}

void TaskDialogue::Visible() {
  if (taskDialogue) taskDialogue->setActive(true);
}

void TaskDialogue::HideTaskDialogue() {
  if (taskDialogue) taskDialogue->setActive(false);
}

void TaskDialogue::describe(pf::ClassBuilder<TaskDialogue>& c) {
  c.field("taskDialogue", &TaskDialogue::taskDialogue);
  c.field("title", &TaskDialogue::title);
  c.field("content", &TaskDialogue::content);
  c.op("ShowTaskDialogue", &TaskDialogue::ShowTaskDialogue);
  c.op("Visible", &TaskDialogue::Visible);
  c.op("HideTaskDialogue", &TaskDialogue::HideTaskDialogue);
}
PF_REGISTER(TaskDialogue)
