// The pause panel's settings: control scheme and sound as two groups of toggles, confirmed
// together. Sound here only switches the main camera's listener (the music object is left alone)
// and writes "Sound" itself.
#pragma once

#include "platform/engine/object.h"

namespace pf {
class Toggle;
}

class SettingToggleTypeDialogue : public pf::Behaviour {
 public:
  pf::Ref<pf::SceneObject> SettingDialogueObj;  // carries a Dialogue
  pf::Ref<pf::Toggle> Tilt;
  pf::Ref<pf::Toggle> Arrow;
  pf::Ref<pf::Toggle> Steering;
  pf::Ref<pf::Toggle> SoundOn;
  pf::Ref<pf::Toggle> SoundOff;

  void SetToggle();
  void SetControls();
  void SelectSteering();
  void SelectArrow();
  void SelectTilt();
  void SelectJoyStick();
  void SoundON();
  void SoundOFF();

  void onStart() override;
  static void describe(pf::ClassBuilder<SettingToggleTypeDialogue>& c);
};
