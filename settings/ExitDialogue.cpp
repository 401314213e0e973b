/*
 * Opens a quit prompt when Escape is released, then ends the game on Exit or hides the prompt on
 * No.
 */
#include "settings/ExitDialogue.h"

#include "platform/engine/engine.h"
#include "platform/engine/registry_fields.h"
#include "settings/BackKey.h"

void ExitDialogue::onFrame() {
  // Escape with the prompt already open only activates it again; it does not close it.
  if (pf::Engine::current().input().keyUp(pf::Key::Escape) && !backKeyTakenAbove(Dialogue.get()))
    ShowExitDialogue();
}

void ExitDialogue::ShowExitDialogue() {
  // With no panel assigned, showing does nothing.
  if (Dialogue) Dialogue->setActive(true);
}

void ExitDialogue::HideExitDialogue() {
  if (Dialogue) Dialogue->setActive(false);
}

void ExitDialogue::Exit() { quitGame(); }

void ExitDialogue::No() { HideExitDialogue(); }

void ExitDialogue::describe(pf::ClassBuilder<ExitDialogue>& c) {
  c.field("Dialogue", &ExitDialogue::Dialogue);
  c.op("ShowExitDialogue", &ExitDialogue::ShowExitDialogue);
  c.op("HideExitDialogue", &ExitDialogue::HideExitDialogue);
  c.op("Exit", &ExitDialogue::Exit);
  c.op("No", &ExitDialogue::No);
}
PF_REGISTER(ExitDialogue)
