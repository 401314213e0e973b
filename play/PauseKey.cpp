/*
 * Toggles pause on Escape. With no GameManager, or while pauseUpdate is set, the press is ignored
 * and left unconsumed.
 */
#include "play/PauseKey.h"

#include "platform/engine/registry_fields.h"
#include "play/GameManager.h"

void PauseKey::onFrame() {
  pf::Input& in = pf::Engine::current().input();
  if (!in.keyDown(pf::Key::Escape)) return;
  GameManager* gm = GameManager::Instance();
  if (!gm || gm->pauseUpdate) return;
  in.consumePress(pf::Key::Escape);
  if (gm->gamePause)
    gm->Resume();
  else
    gm->Pause();
}

PF_REGISTER(PauseKey)
