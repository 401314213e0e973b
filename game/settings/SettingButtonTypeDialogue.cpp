/*
 * Keeps the player's control scheme as one word under "Controls" and shows the panel for picking
 * it. Each opening goes through pointDefault, which reads that word back to choose the panel's
 * default button. The Select methods only store and log, so the default stays as it was until the
 * next ShowPanel.
 */
#include "game/settings/SettingButtonTypeDialogue.h"

#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"
#include "platform/store/prefs.h"
#include "platform/ui/controls.h"
#include "game/ui/Dialogue.h"

using pf::Prefs;

void SettingButtonTypeDialogue::onStart() {
  if (Prefs::getString("Controls", "") == "") ShowPanel();
}

void SettingButtonTypeDialogue::ShowPanel() {
  pointDefault();
  Dialogue::showOn(SettingDialogueObj);
}

void SettingButtonTypeDialogue::pointDefault() {
  auto* keys = SettingDialogueObj ? SettingDialogueObj->get<pf::KeyPanel>() : nullptr;
  if (!keys) return;
  std::string scheme = Prefs::getString("Controls", "Steering");
  // "Buttons" is the word SettingDialogue stores for the scheme called "Arrow" here, so both lead
  // to one button. Any other word falls back to steering.
  const char* button = scheme == "Tilt"                          ? "Card/Tilt"
                       : scheme == "Arrow" || scheme == "Buttons" ? "Card/Arrow"
                                                                  : "Card/Steering";
  // Emptied first so that the list holds one button at most; if the card is not found, it stays
  // empty.
  keys->defaultControl.clear();
  if (pf::SceneObject* b = SettingDialogueObj->find(button)) keys->defaultControl.push_back(b);
}

void SettingButtonTypeDialogue::SelectSteering() {
  Prefs::setString("Controls", "Steering");
  pf::Log::info("Steering Selected");
}

void SettingButtonTypeDialogue::SelectArrow() {
  Prefs::setString("Controls", "Arrow");
  pf::Log::info("Arrow Selected");
}

void SettingButtonTypeDialogue::SelectTilt() {
  Prefs::setString("Controls", "Tilt");
  pf::Log::info("Tilt Selected");
}

void SettingButtonTypeDialogue::describe(pf::ClassBuilder<SettingButtonTypeDialogue>& c) {
  c.field("SettingDialogueObj", &SettingButtonTypeDialogue::SettingDialogueObj);
  c.op("SelectSteering", &SettingButtonTypeDialogue::SelectSteering);
  c.op("SelectArrow", &SettingButtonTypeDialogue::SelectArrow);
  c.op("SelectTilt", &SettingButtonTypeDialogue::SelectTilt);
  c.op("ShowPanel", &SettingButtonTypeDialogue::ShowPanel);
}
PF_REGISTER(SettingButtonTypeDialogue)
