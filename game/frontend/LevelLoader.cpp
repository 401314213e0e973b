#include "game/frontend/LevelLoader.h"

#include <algorithm>

#include "platform/engine/registry_fields.h"

float LevelLoader::shownProgress(float reported) { return std::clamp(reported / 0.9f, 0.0f, 1.0f); }

void LevelLoader::LoadLevel(const std::string& SceneName) {
  startSequence(LoadAsynchronously(SceneName));
}

pf::Sequence LevelLoader::LoadAsynchronously(std::string SceneName) {
  auto op = op_ = pf::Engine::current().loadSceneAsync(SceneName);
  if (loading) loading->setActive(true);
  // The first check runs in this frame; the loader dies with the old scene at the swap.
  double fullSince = -1;
  while (!op->isDone()) {
    if (op->failed()) co_return;
    progressValue = shownProgress(op->progress());
    if (slider) slider->setValue(progressValue);
    double now = pf::Engine::current().realTime();
    if (progressValue >= 1 && fullSince < 0) fullSince = now;
    op->holdSwap(progressValue < 1 || now - fullSince < fullFor);
    co_await pf::nextFrame();
  }
}

// A loader that goes before its load is done lets the load go on without it.
void LevelLoader::onDisable() {
  if (op_) op_->holdSwap(false);
  op_.reset();
}

void LevelLoader::describe(pf::ClassBuilder<LevelLoader>& c) {
  c.field("loading", &LevelLoader::loading);
  c.field("slider", &LevelLoader::slider);
  c.field("fullFor", &LevelLoader::fullFor, pf::Range::between(0, 5));
  c.op("LoadLevel", &LevelLoader::LoadLevel);
}
PF_REGISTER(LevelLoader)
