// The main menu's quit prompt: releasing the back key opens it (a plain panel); its buttons quit or
// close it again.
#pragma once

#include "platform/engine/object.h"

class ExitDialogue : public pf::Behaviour {
 public:
  pf::Ref<pf::SceneObject> Dialogue;  // the quit panel, shown and hidden plainly

  void ShowExitDialogue();
  void HideExitDialogue();
  void Exit();
  void No();

  void onFrame() override;
  static void describe(pf::ClassBuilder<ExitDialogue>& c);
};
