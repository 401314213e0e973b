/*
 * Answers from a fresh scan for Dialogue objects at each call, so nothing is cached; a null `own`
 * excludes none.
 */
#include "settings/BackKey.h"

#include "platform/engine/engine.h"
#include "platform/misc/log.h"
#include "ui/Dialogue.h"

bool backKeyTakenAbove(const pf::SceneObject* own) {
  for (Dialogue* d : pf::Engine::current().findObjectsOfType<Dialogue>())
    if (&d->object() != own) return true;
  return false;
}

void quitGame() {
  pf::Log::info("Quit");
  pf::Engine::current().quit();
}
