#include "game/vehicles/TimeManager.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/registry_fields.h"
#include "game/play/GameManager.h"

using pf::Engine;

void TimeManager::onStart() {
  // Looked up, not made: a scene without a play controller has no pause to respect.
  gameManager_ = Engine::current().findObjectOfType<GameManager>();
}

void TimeManager::DoSlowMotion() {
  Engine& e = Engine::current();
  if (normalStep_ <= 0) normalStep_ = e.fixedDeltaTime();
  e.setTimeScale(SlowDownFactor);
  e.setFixedDeltaTime(e.timeScale() * normalStep_);
}

void TimeManager::onFrame() {
  // A pause (scale 0) is the play controller's to lift, not ours.
  if (gameManager_ && gameManager_->gamePause) return;
  Engine& e = Engine::current();
  float scale =
      SlowDownLength > 0
          ? std::clamp(e.timeScale() + (1 / SlowDownLength) * e.realFrameTime(), 0.0f, 1.0f)
          : 1.0f;
  e.setTimeScale(scale);
  if (normalStep_ > 0) e.setFixedDeltaTime(scale * normalStep_);
}

void TimeManager::onDisable() {
  // Leaving the scene in the middle of a slow motion must not leave the next one with tiny steps.
  if (normalStep_ > 0)
    Engine::current().setFixedDeltaTime(normalStep_ *
                                        std::max(Engine::current().timeScale(), 0.0f));
}

void TimeManager::describe(pf::ClassBuilder<TimeManager>& c) {
  c.field("SlowDownFactor", &TimeManager::SlowDownFactor);
  c.field("SlowDownLength", &TimeManager::SlowDownLength);
  c.op("DoSlowMotion", &TimeManager::DoSlowMotion);
}
PF_REGISTER(TimeManager)
