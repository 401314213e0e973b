/*
 * Polls Escape each frame and, when keys reach this object, consumes the press and hides the
 * Dialogue sitting beside it.
 */
#include "game/economy/StoreDialogue.h"

#include "platform/engine/engine.h"
#include "platform/engine/registry_fields.h"
#include "game/ui/Dialogue.h"

void StoreDialogue::onFrame() {
  pf::Input& in = pf::Engine::current().input();
  if (!in.keyDown(pf::Key::Escape) || !in.keysReach(&object())) return;
  if (Dialogue* d = get<Dialogue>()) {
    in.consumePress(pf::Key::Escape);
    d->HideDialogue();
  }
}

PF_REGISTER(StoreDialogue)
