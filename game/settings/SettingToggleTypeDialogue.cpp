/*
 * Copies the stored control scheme and sound choice into toggles, and back again on confirmation.
 * SetToggle does the reading, at start or when called as an op; SetControls does the writing and
 * then closes the dialogue. In between, the toggles alone hold the player's choice, since the
 * Select and Sound handlers only log. Sound goes through SoundManager, which stores it and decides
 * whether it may be heard yet.
 */
#include "game/settings/SettingToggleTypeDialogue.h"

#include "platform/audio/sound.h"
#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"
#include "platform/render/components.h"
#include "platform/store/prefs.h"
#include "platform/ui/controls.h"
#include "game/settings/SoundManager.h"
#include "game/ui/Dialogue.h"

using pf::Prefs;

namespace {
void turnOn(const pf::Ref<pf::Toggle>& t) {
  // Nothing here switches the other toggles off; that is left to their group.
  if (t) t->setIsOn(true);
}
// Gives null when the object is not set, so callers test the result before using it.
Dialogue* dialogueOn(const pf::Ref<pf::SceneObject>& o) { return o ? o->get<Dialogue>() : nullptr; }
}  // namespace

void SettingToggleTypeDialogue::onStart() {
  if (Prefs::getString("Controls", "") == "")
    if (Dialogue* d = dialogueOn(SettingDialogueObj)) d->ShowDialogue();
  SetToggle();
}

void SettingToggleTypeDialogue::SetToggle() {
  // With no scheme stored, none of the words match and the scheme toggles keep the state they had.
  std::string controls = Prefs::getString("Controls", "");
  if (controls == "Steering")
    turnOn(Steering);
  else if (controls == "Tilt")
    turnOn(Tilt);
  else if (controls == "Arrow" || controls == "Buttons")  // two words for the arrow buttons
    turnOn(Arrow);
  // Any non-zero value reads as on here, and so does no choice yet (the game then plays sound).
  if (Prefs::getInt("Sound", 1) != 0)
    turnOn(SoundOn);
  else
    turnOn(SoundOff);
}

void SettingToggleTypeDialogue::SetControls() {
  // With no scheme toggle on, "Controls" keeps its old value. A stored "Buttons" lights Arrow in
  // SetToggle, so confirming it unchanged rewrites the word as "Arrow".
  if (isOn(Tilt))
    Prefs::setString("Controls", "Tilt");
  else if (isOn(Arrow))
    Prefs::setString("Controls", "Arrow");
  else if (isOn(Steering))
    Prefs::setString("Controls", "Steering");

  // Stored at once; a paused level stays silent until it resumes with this choice.
  if (isOn(SoundOn))
    SoundManager::Instance()->SoundOn();
  else if (isOn(SoundOff))
    SoundManager::Instance()->SoundOff();
  if (Dialogue* d = dialogueOn(SettingDialogueObj)) d->HideDialogue();
  // SettingDialogue reads this flag and stops prompting even if no scheme was chosen. The onStart
  // here looks at "Controls" alone, so it would still ask.
  Prefs::setInt("ShowSettingDialogue", 1);
}

void SettingToggleTypeDialogue::SelectSteering() { pf::Log::info("Steering Selected"); }
void SettingToggleTypeDialogue::SelectArrow() { pf::Log::info("Arrow Selected"); }
void SettingToggleTypeDialogue::SelectTilt() { pf::Log::info("Tilt Selected"); }
void SettingToggleTypeDialogue::SelectJoyStick() { pf::Log::info("Steering Selected"); }
// Differs only in case from the SoundOn toggle, which is what SetControls reads.
void SettingToggleTypeDialogue::SoundON() { pf::Log::info("Sound is ON"); }
void SettingToggleTypeDialogue::SoundOFF() { pf::Log::info("Sound is OFF"); }

void SettingToggleTypeDialogue::describe(pf::ClassBuilder<SettingToggleTypeDialogue>& c) {
  c.field("SettingDialogueObj", &SettingToggleTypeDialogue::SettingDialogueObj);
  c.field("Tilt", &SettingToggleTypeDialogue::Tilt);
  c.field("Arrow", &SettingToggleTypeDialogue::Arrow);
  c.field("Steering", &SettingToggleTypeDialogue::Steering);
  c.field("SoundOn", &SettingToggleTypeDialogue::SoundOn);
  c.field("SoundOff", &SettingToggleTypeDialogue::SoundOff);
  c.op("SetToggle", &SettingToggleTypeDialogue::SetToggle);
  c.op("SetControls", &SettingToggleTypeDialogue::SetControls);
  c.op("SelectSteering", &SettingToggleTypeDialogue::SelectSteering);
  c.op("SelectArrow", &SettingToggleTypeDialogue::SelectArrow);
  c.op("SelectTilt", &SettingToggleTypeDialogue::SelectTilt);
  c.op("SelectJoyStick", &SettingToggleTypeDialogue::SelectJoyStick);
  c.op("SoundON", &SettingToggleTypeDialogue::SoundON);
  c.op("SoundOFF", &SettingToggleTypeDialogue::SoundOFF);
}
PF_REGISTER(SettingToggleTypeDialogue)
