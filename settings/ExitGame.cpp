/*
 * Opens a quit prompt when Escape goes down, going through the panel's Dialogue behaviour, and
 * ends the game on Exit.
 */
#include "settings/ExitGame.h"

#include "platform/engine/engine.h"
#include "platform/engine/registry_fields.h"
#include "settings/BackKey.h"
#include "ui/Dialogue.h"

void ExitGame::onFrame() {
  if (pf::Engine::current().input().keyDown(pf::Key::Escape) &&
      !backKeyTakenAbove(ExitDialogue.get()))
    ShowExitDialogue();
}

void ExitGame::ShowExitDialogue() {
  // An unset reference gives null here instead of being dereferenced, and then nothing is shown.
  if (auto* d = ExitDialogue ? ExitDialogue->get<Dialogue>() : nullptr) d->ShowDialogue();
}

void ExitGame::Exit() { quitGame(); }

void ExitGame::describe(pf::ClassBuilder<ExitGame>& c) {
  c.field("ExitDialogue", &ExitGame::ExitDialogue);
  c.op("ShowExitDialogue", &ExitGame::ShowExitDialogue);
  c.op("Exit", &ExitGame::Exit);
}
PF_REGISTER(ExitGame)
