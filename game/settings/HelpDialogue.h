// Opens the help panel at every start of the first level. The level waits while it is open: the
// panel tells the play controller through onOpened (hold the level paused) and onClosed (let it
// go), authored beside it. The panel closes as it always did (its GOT IT button, or Close).
#pragma once

#include "platform/engine/events.h"
#include "platform/engine/object.h"

class Dialogue;

class HelpDialogue : public pf::Behaviour {
 public:
  pf::Ref<pf::SceneObject> dialogue;  // carries a Dialogue
  pf::BoundEvent onOpened;
  pf::BoundEvent onClosed;

  void onStart() override;
  void onDestroy() override;
  void Open();
  void Close();
  bool isOpen() const { return open_; }
  static void describe(pf::ClassBuilder<HelpDialogue>& c);

 private:
  Dialogue* panel() const;
  void closed();
  bool open_ = false;
  bool listening_ = false;
};
