/*
 * Makes the dialogue, its skip button and the calls that show and hide it available by name.
 */
#include "game/play/SkipDialogue.h"

#include "platform/engine/registry_fields.h"

void SkipDialogue::describe(pf::ClassBuilder<SkipDialogue>& c) {
  c.field("dialogue", &SkipDialogue::dialogue);
  c.field("skipButton", &SkipDialogue::skipButton);
  c.op("ShowDialogue", &SkipDialogue::ShowDialogue);
  c.op("HideDialogue", &SkipDialogue::HideDialogue);
}
PF_REGISTER(SkipDialogue)
