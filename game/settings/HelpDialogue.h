// Opens the help panel when the first level is played. The panel's own button closes it.
#pragma once

#include "platform/engine/object.h"

class HelpDialogue : public pf::Behaviour {
 public:
  pf::Ref<pf::SceneObject> dialogue;  // carries a Dialogue

  void onStart() override;
  static void describe(pf::ClassBuilder<HelpDialogue>& c);
};
