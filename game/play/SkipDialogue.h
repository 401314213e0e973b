// The small panel that holds the skip button of the level overview.
#pragma once

#include "platform/engine/engine.h"

class SkipDialogue : public pf::Behaviour {
 public:
  pf::Ref<pf::SceneObject> dialogue;
  pf::Ref<pf::SceneObject> skipButton;  // carries the button

  void ShowDialogue() {
    if (dialogue) dialogue->setActive(true);
  }
  void HideDialogue() {
    if (dialogue) dialogue->setActive(false);
  }
  static void describe(pf::ClassBuilder<SkipDialogue>& c);
};
