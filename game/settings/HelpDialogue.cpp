#include "game/settings/HelpDialogue.h"

#include "platform/engine/registry_fields.h"
#include "platform/store/prefs.h"
#include "game/ui/Dialogue.h"

void HelpDialogue::onStart() {
  if (pf::Prefs::getInt("Level", 0) != 1) return;
  if (auto* d = dialogue ? dialogue->get<Dialogue>() : nullptr) d->ShowDialogue();
}

void HelpDialogue::describe(pf::ClassBuilder<HelpDialogue>& c) {
  c.field("dialogue", &HelpDialogue::dialogue);
}
PF_REGISTER(HelpDialogue)
