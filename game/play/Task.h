// One task of a level: a title and a description for the pop-up, and the hand-over to the next
// task for a switchable one. Lives on the object of the place where the task is done.
#pragma once

#include <string>

#include "platform/engine/events.h"
#include "platform/engine/object.h"

class Task : public pf::Behaviour {
 public:
  std::string taskName;
  std::string taskDescription;
  pf::BoundEvent events;  // carried for the scene data; nothing fires it
  bool isComplete = false;
  bool switchAbleTask = false;
  pf::Ref<Task> nextTask;
  int points = 0;   // carried, not read
  int earning = 0;  // carried, not read

  static void describe(pf::ClassBuilder<Task>& c);
};
