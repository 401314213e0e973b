// The task pop-up: an announcement sets the texts at once, shows the panel a second later and
// hides it five seconds after the announcement. Overlapping announcements cancel nothing; the
// panel follows whichever show or hide ran last.
#pragma once

#include "platform/engine/object.h"

class Task;
namespace pf {
class Text;
}

class TaskDialogue : public pf::Behaviour {
 public:
  pf::Ref<pf::SceneObject> taskDialogue;
  pf::Ref<pf::Text> title;
  pf::Ref<pf::Text> content;

  void ShowTaskDialogue(Task* mTask);
  void Visible();
  void HideTaskDialogue();

  static void describe(pf::ClassBuilder<TaskDialogue>& c);
};
