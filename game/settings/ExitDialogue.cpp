/*
 * Shows a quit panel when Escape is released, and gives its buttons ops to close the panel or quit
 * the engine.
 */
#include "game/settings/ExitDialogue.h"

#include "platform/engine/engine.h"
#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"

void ExitDialogue::onFrame() {
  pf::Input& in = pf::Engine::current().input();
  if (!in.keyUp(pf::Key::Escape) || !in.keysReach(&object())) return;
  // Reached only when this object acts on the key; the early return above leaves it unconsumed for
  // other readers.
  in.consumePress(pf::Key::Escape);
  ShowExitDialogue();
}

void ExitDialogue::ShowExitDialogue() {
  if (Dialogue) Dialogue->setActive(true);
}

void ExitDialogue::HideExitDialogue() {
  if (Dialogue) Dialogue->setActive(false);
}

// Everything the player changed was stored when it changed; the frame loop ends after this frame.
void ExitDialogue::Exit() {
  pf::Log::info("Quit");
  pf::Engine::current().quit();
}

// A separate op for the panel's refusing button, with the same effect as HideExitDialogue.
void ExitDialogue::No() { HideExitDialogue(); }

void ExitDialogue::describe(pf::ClassBuilder<ExitDialogue>& c) {
  c.field("Dialogue", &ExitDialogue::Dialogue);
  c.op("ShowExitDialogue", &ExitDialogue::ShowExitDialogue);
  c.op("HideExitDialogue", &ExitDialogue::HideExitDialogue);
  c.op("Exit", &ExitDialogue::Exit);
  c.op("No", &ExitDialogue::No);
}
PF_REGISTER(ExitDialogue)
