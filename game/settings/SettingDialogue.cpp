#include "game/settings/SettingDialogue.h"

#include "platform/engine/registry_fields.h"
#include "platform/render/render_system.h"
#include "platform/store/prefs.h"
#include "platform/ui/controls.h"
#include "platform/vehicle/vehicle_input.h"
#include "game/settings/SoundManager.h"
#include "game/ui/iButton.h"

using pf::Prefs;

namespace {
void turnOn(pf::Toggle* t) {
  if (t) t->setIsOn(true);
}
}  // namespace

void SettingDialogue::onStart() {
  // Prompts only while no scheme was ever confirmed here.
  if (Prefs::getString("Controls", "") == "" && Prefs::getInt("ShowSettingDialogue", 0) == 0)
    ShowSettingDialogue();
  UpdateUI();
}

void SettingDialogue::onEnable() { UpdateUI(); }

void SettingDialogue::ShowSettingDialogue() {
  if (settingDialouge) settingDialouge->setActive(true);
}

void SettingDialogue::HideSettingDialogue() {
  SetControls();
  if (settingDialouge) settingDialouge->setActive(false);
}

void SettingDialogue::UpdateUI() {
  std::string controls = Prefs::getString("Controls", "Steering");
  if (controls == "Steering")
    turnOn(Steering.get());
  else if (controls == "Tilt")
    turnOn(Tilt.get());
  else if (controls == "Buttons" || controls == "Arrow")  // the other panels store "Arrow"
    turnOn(Buttons.get());
  showQuality();
  if (soundButton) {
    if (SoundManager::storedOn())
      soundButton->SetOnState();
    else
      soundButton->SetOffState();
  }
}

void SettingDialogue::SetControls() {
  if (isOn(Tilt))
    SelectTilt();
  else if (isOn(Buttons))
    SelectButtons();
  else if (isOn(Steering))
    SelectSteering();
  // Confirmed, even with nothing chosen: no more prompting at start.
  Prefs::setInt("ShowSettingDialogue", 1);
}

void SettingDialogue::SelectTilt() {
  Prefs::setString("Controls", "Tilt");
  pf::MobileControls::setMode(pf::MobileControlMode::Tilt);
}

void SettingDialogue::SelectButtons() {
  Prefs::setString("Controls", "Buttons");
  pf::MobileControls::setMode(pf::MobileControlMode::TouchButtons);
}

void SettingDialogue::SelectSteering() {
  Prefs::setString("Controls", "Steering");
  pf::MobileControls::setMode(pf::MobileControlMode::SteeringWheel);
}

void SettingDialogue::SoundOn() {
  if (soundButton) soundButton->SetOnState();
  SoundManager::Instance()->SoundOn();
}

void SettingDialogue::SoundOff() {
  if (soundButton) soundButton->SetOffState();
  SoundManager::Instance()->SoundOff();
}

void SettingDialogue::SoundOnOff() {
  if (SoundManager::storedOn())
    SoundOff();
  else
    SoundOn();
}

// Level numbers as the quality list is authored; the list clamps a number it does not have.
// The Options panel's five-level choice wins at start while it is stored, so a choice made here
// drops it: the last choice made is the one the next start plays at.
void SettingDialogue::QualityOn() {
  Prefs::setInt("Quality", 1);
  Prefs::deleteKey("QualityLevel");
  pf::QualitySettings::setLevel(2);
  showQuality();
}

void SettingDialogue::QualityOff() {
  Prefs::setInt("Quality", 0);
  Prefs::deleteKey("QualityLevel");
  pf::QualitySettings::setLevel(3);
  showQuality();
}

// The button of the level playing now is lit (gold), the other one plain.
void SettingDialogue::showQuality() {
  const pf::Color lit = pf::Color::rgb255(0xf2, 0xa6, 0x1f);
  const pf::Color plain = pf::Color::rgb255(0x2f, 0x7d, 0xe1);
  int level = pf::QualitySettings::level();
  if (qualityOnImage) qualityOnImage->color = level == 2 ? lit : plain;
  if (qualityOffImage) qualityOffImage->color = level == 3 ? lit : plain;
}

void SettingDialogue::describe(pf::ClassBuilder<SettingDialogue>& c) {
  c.field("settingDialouge", &SettingDialogue::settingDialouge);
  c.field("Tilt", &SettingDialogue::Tilt);
  c.field("Buttons", &SettingDialogue::Buttons);
  c.field("Steering", &SettingDialogue::Steering);
  c.field("soundButton", &SettingDialogue::soundButton);
  c.field("qualityOnImage", &SettingDialogue::qualityOnImage);
  c.field("qualityOffImage", &SettingDialogue::qualityOffImage);
  c.op("ShowSettingDialogue", &SettingDialogue::ShowSettingDialogue);
  c.op("HideSettingDialogue", &SettingDialogue::HideSettingDialogue);
  c.op("UpdateUI", &SettingDialogue::UpdateUI);
  c.op("SetControls", &SettingDialogue::SetControls);
  c.op("SelectTilt", &SettingDialogue::SelectTilt);
  c.op("SelectButtons", &SettingDialogue::SelectButtons);
  c.op("SelectSteering", &SettingDialogue::SelectSteering);
  c.op("SoundOn", &SettingDialogue::SoundOn);
  c.op("SoundOff", &SettingDialogue::SoundOff);
  c.op("SoundOnOff", &SettingDialogue::SoundOnOff);
  c.op("QualityOn", &SettingDialogue::QualityOn);
  c.op("QualityOff", &SettingDialogue::QualityOff);
}
PF_REGISTER(SettingDialogue)
