/*
 * Turns a press of V or a button click into one toggle, which asks the camera director to start
 * the overview or skip out of it. No flag is kept here: the active state of the director's skip
 * dialogue says whether the overview shows. The toggle and the marker both read that state, so
 * they follow it however the overview ends.
 */
#include "game/play/LevelOverview.h"

#include "game/play/CameraHandler.h"
#include "game/play/GameManager.h"
#include "game/play/OrbitCamera.h"
#include "game/play/SkipDialogue.h"
#include "platform/engine/registry_fields.h"
#include "platform/vehicle/key_bindings.h"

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

CameraHandler* LevelOverview::cameraHandler() const {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->cameraHandler.get() : nullptr;
}

// A missing link in this chain counts as not shown, so the marker goes off.
bool LevelOverview::overviewShown() const {
  CameraHandler* cams = cameraHandler();
  return cams && cams->skipDialogue && cams->skipDialogue->dialogue &&
         cams->skipDialogue->dialogue->activeSelf();
}

void LevelOverview::ToggleOverview() {
  GameManager* gm = GameManager::Instance();
  CameraHandler* cams = cameraHandler();
  if (!cams) return;
  // A paused, finished or loading level, and the replay of a hurdle that was hit (the level fails
  // when it ends), keep their camera.
  if (!gm || gm->gamePause || gm->pauseUpdate || gm->pauseTime || gm->levelComplete || gm->gameOver)
    return;
  if (overviewShown())
    cams->Skip();
  else
    cams->ShowGameLevel();
}

void LevelOverview::onFrame() {
  pf::Input& in = pf::Engine::current().input();
  if (in.keyDown(kOverviewKey) && !keyBoundToDriving(kOverviewKey)) {
    // The press is used up even when ToggleOverview then refuses, as in a paused level.
    in.consumePress(kOverviewKey);
    ToggleOverview();
  }
  // The overview also ends by itself and by SKIP.
  bool shown = overviewShown();
  // Compared first, so setActive runs only when the state changes.
  if (playerMarker && playerMarker->activeSelf() != shown) playerMarker->setActive(shown);
}

void LevelOverview::describe(pf::ClassBuilder<LevelOverview>& c) {
  c.field("playerMarker", &LevelOverview::playerMarker);
  c.op("ToggleOverview", &LevelOverview::ToggleOverview);
}
PF_REGISTER(LevelOverview)
