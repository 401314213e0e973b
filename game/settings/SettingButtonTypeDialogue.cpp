#include "game/settings/SettingButtonTypeDialogue.h"

#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"
#include "platform/store/prefs.h"
#include "game/ui/Dialogue.h"

using pf::Prefs;

void SettingButtonTypeDialogue::onStart() {
  if (Prefs::getString("Controls", "") != "") return;
  if (Dialogue* d = SettingDialogueObj ? SettingDialogueObj->get<Dialogue>() : nullptr)
    d->ShowDialogue();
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
}
PF_REGISTER(SettingButtonTypeDialogue)
