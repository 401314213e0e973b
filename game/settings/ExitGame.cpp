/*
 * Opens a quit prompt when Escape goes down, through the Dialogue component on the panel object,
 * and quits the engine on Exit.
 */
#include "game/settings/ExitGame.h"

#include "platform/engine/engine.h"
#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"
#include "game/ui/Dialogue.h"

void ExitGame::onFrame() {
  pf::Input& in = pf::Engine::current().input();
  if (!in.keyDown(pf::Key::Escape) || !in.keysReach(&object())) return;
  in.consumePress(pf::Key::Escape);  // its release opens nothing else
  ShowExitDialogue();
}

void ExitGame::ShowExitDialogue() {
  // ExitDialogue here is this class's field, not the behaviour of that name. Without a panel or
  // its Dialogue, nothing happens.
  if (auto* d = ExitDialogue ? ExitDialogue->get<Dialogue>() : nullptr) d->ShowDialogue();
}

void ExitGame::Exit() {
  pf::Log::info("Quit");
  pf::Engine::current().quit();
}

void ExitGame::describe(pf::ClassBuilder<ExitGame>& c) {
  c.field("ExitDialogue", &ExitGame::ExitDialogue);
  c.op("ShowExitDialogue", &ExitGame::ShowExitDialogue);
  c.op("Exit", &ExitGame::Exit);
}
PF_REGISTER(ExitGame)
