/*
 * Registers the data of one level task under the field names that scenes use; the behaviour runs
 * no logic of its own.
 */
#include "game/play/Task.h"

#include "platform/engine/registry_fields.h"

void Task::describe(pf::ClassBuilder<Task>& c) {
  c.field("taskName", &Task::taskName);
  c.field("taskDescription", &Task::taskDescription);
  c.field("events", &Task::events);
  c.field("isComplete", &Task::isComplete);
  c.field("switchAbleTask", &Task::switchAbleTask);
  c.field("nextTask", &Task::nextTask);
  c.field("points", &Task::points);
  c.field("earning", &Task::earning);
}
PF_REGISTER(Task)
