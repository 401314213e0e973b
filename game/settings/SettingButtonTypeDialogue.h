// The garage's settings: three buttons, each storing its control scheme at once. It opens by itself
// while no scheme is stored; the panel's own controls close it through its Dialogue.
#pragma once

#include "platform/engine/object.h"

class SettingButtonTypeDialogue : public pf::Behaviour {
 public:
  pf::Ref<pf::SceneObject> SettingDialogueObj;  // carries a Dialogue

  void SelectSteering();
  void SelectArrow();
  void SelectTilt();

  void onStart() override;
  static void describe(pf::ClassBuilder<SettingButtonTypeDialogue>& c);
};
