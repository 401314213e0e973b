#include "game/play/PauseKey.h"

#include "platform/engine/registry_fields.h"
#include "platform/ui/ui_system.h"
#include "platform/vehicle/key_bindings.h"
#include "game/play/GameManager.h"

void PauseKey::onFrame() {
  pf::Input& in = pf::Engine::current().input();
  // Escape always pauses; the pause binding may add another key.
  const pf::KeyBindings& keys = pf::KeyBindings::current();
  bool start = in.keyDown(pf::Key::PadStart);
  if (!in.keyDown(pf::Key::Escape) && !keys.pressed(in, pf::DriveAction::Pause) && !start) return;
  // Under a prompt, an ad or the options the key is theirs; the pause panel itself answers the
  // pause keys (it resumes), and Escape there is its own back control.
  if (!in.keysReach(&object()) && !pauseOnTop()) return;
  GameManager* gm = GameManager::Instance();
  if (!gm || gm->pauseUpdate) return;
  in.consumePress(pf::Key::Escape);
  in.consumePress(pf::Key::PadStart);
  for (pf::Key k : keys.of(pf::DriveAction::Pause))
    if (k != pf::Key::Unknown) in.consumePress(k);
  if (gm->pausedByPanel())
    gm->Resume();
  else
    gm->Pause();
}

bool PauseKey::pauseOnTop() const {
  GameManager* gm = GameManager::Instance();
  auto* ui = pf::Engine::current().system<pf::UiSystem>();
  return gm && ui && gm->PauseDialogue && ui->topLayerRoot() == gm->PauseDialogue.get();
}

PF_REGISTER(PauseKey)
