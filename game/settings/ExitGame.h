// A quit prompt opened when the back key goes down, on a screen where nothing else reads that key.
// The panel carries a Dialogue; its own buttons close it.
#pragma once

#include "platform/engine/object.h"

class ExitGame : public pf::Behaviour {
 public:
  pf::Ref<pf::SceneObject> ExitDialogue;  // carries a Dialogue

  void ShowExitDialogue();
  void Exit();

  void onFrame() override;
  static void describe(pf::ClassBuilder<ExitGame>& c);
};
