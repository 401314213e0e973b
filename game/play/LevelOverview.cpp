#include "game/play/LevelOverview.h"

#include "platform/engine/registry_fields.h"
#include "platform/vehicle/key_bindings.h"
#include "game/play/CameraHandler.h"
#include "game/play/GameManager.h"
#include "game/play/OrbitCamera.h"
#include "game/play/SkipDialogue.h"

namespace {

constexpr pf::Key kOverviewKey = pf::Key::V;

bool keyBoundToDriving(pf::Key k) {
  const pf::KeyBindings& keys = pf::KeyBindings::current();
  for (size_t a = 0; a < size_t(pf::DriveAction::Count); ++a)
    for (pf::Key bound : keys.of(pf::DriveAction(a)))
      if (bound == k) return true;
  return false;
}

}  // namespace

bool LevelOverview::overviewShown() const {
  return cameraHandler && cameraHandler->skipDialogue && cameraHandler->skipDialogue->dialogue &&
         cameraHandler->skipDialogue->dialogue->activeSelf();
}

void LevelOverview::ToggleOverview() {
  if (!cameraHandler) return;
  GameManager* gm = GameManager::Instance();
  // A paused, finished or loading level, and the replay of a hurdle that was hit (the level fails
  // when it ends), keep their camera.
  if (!gm || gm->gamePause || gm->pauseUpdate || gm->pauseTime || gm->levelComplete ||
      gm->gameOver)
    return;
  if (overviewShown())
    cameraHandler->Skip();
  else
    cameraHandler->ShowGameLevel();
}

void LevelOverview::onFrame() {
  pf::Input& in = pf::Engine::current().input();
  if (!in.keyDown(kOverviewKey) || keyBoundToDriving(kOverviewKey)) return;
  in.consumePress(kOverviewKey);
  ToggleOverview();
}

void LevelOverview::describe(pf::ClassBuilder<LevelOverview>& c) {
  c.field("cameraHandler", &LevelOverview::cameraHandler);
  c.op("ToggleOverview", &LevelOverview::ToggleOverview);
}
PF_REGISTER(LevelOverview)
