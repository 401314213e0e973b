// The garage's settings: three buttons, each storing its control scheme at once. It opens by itself
// while no scheme is stored; the panel's own controls close it through its Dialogue. As it opens,
// the button of the scheme in use (steering when none is stored) is the one Return presses.
#pragma once

#include "platform/engine/object.h"

class SettingButtonTypeDialogue : public pf::Behaviour {
 public:
  pf::Ref<pf::SceneObject> SettingDialogueObj;  // carries a Dialogue

  void SelectSteering();
  void SelectArrow();
  void SelectTilt();
  // Opens the panel with the scheme in use as its default (the gear button).
  void ShowPanel();

  void onStart() override;

 private:
  void pointDefault();

 public:
  static void describe(pf::ClassBuilder<SettingButtonTypeDialogue>& c);
};
