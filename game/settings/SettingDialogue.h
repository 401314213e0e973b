// The main menu's settings panel: control scheme (three toggles in a group), sound (one image
// button, through the sound manager) and rendering quality. On a fresh install it opens by itself
// to ask for a control scheme.
#pragma once

#include "platform/engine/object.h"

namespace pf {
class Toggle;
class Image;
}
class iButton;

class SettingDialogue : public pf::Behaviour {
 public:
  pf::Ref<pf::SceneObject> settingDialouge;  // the panel (authored under this spelling)
  pf::Ref<pf::Toggle> Tilt;
  pf::Ref<pf::Toggle> Buttons;
  pf::Ref<pf::Toggle> Steering;
  pf::Ref<iButton> soundButton;
  // The quality buttons (HIGH selects level 2, ULTRA level 3): the chosen one is lit.
  pf::Ref<pf::Image> qualityOnImage, qualityOffImage;

  void ShowSettingDialogue();
  void HideSettingDialogue();
  void UpdateUI();
  void SetControls();
  void SelectTilt();
  void SelectButtons();
  void SelectSteering();
  void SoundOn();
  void SoundOff();
  void SoundOnOff();
  void QualityOn();
  void QualityOff();
  void showQuality();

  void onStart() override;
  void onEnable() override;
  static void describe(pf::ClassBuilder<SettingDialogue>& c);
};
