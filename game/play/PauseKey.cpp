#include "game/play/PauseKey.h"

#include "platform/engine/registry_fields.h"
#include "platform/vehicle/key_bindings.h"
#include "game/play/GameManager.h"

void PauseKey::onFrame() {
  pf::Input& in = pf::Engine::current().input();
  // Escape always pauses; the pause binding may add another key.
  const pf::KeyBindings& keys = pf::KeyBindings::current();
  if (!in.keyDown(pf::Key::Escape) && !keys.pressed(in, pf::DriveAction::Pause)) return;
  GameManager* gm = GameManager::Instance();
  if (!gm || gm->pauseUpdate) return;
  in.consumePress(pf::Key::Escape);
  for (pf::Key k : keys.of(pf::DriveAction::Pause))
    if (k != pf::Key::Unknown) in.consumePress(k);
  if (gm->pausedByPanel())
    gm->Resume();
  else
    gm->Pause();
}

PF_REGISTER(PauseKey)
