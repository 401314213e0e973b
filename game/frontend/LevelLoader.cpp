#include "game/frontend/LevelLoader.h"

#include <algorithm>

#include "platform/engine/registry_fields.h"

float LevelLoader::shownProgress(float reported) { return std::clamp(reported / 0.9f, 0.0f, 1.0f); }

void LevelLoader::LoadLevel(const std::string& SceneName) {
  startSequence(LoadAsynchronously(SceneName));
}

pf::Sequence LevelLoader::LoadAsynchronously(std::string SceneName) {
  auto op = pf::Engine::current().loadSceneAsync(SceneName);
  if (loading) loading->setActive(true);
  // The first check runs in this frame; the loader dies with the old scene at the swap.
  while (!op->isDone()) {
    if (op->failed()) co_return;
    progressValue = shownProgress(op->progress());
    if (slider) slider->setValue(progressValue);
    co_await pf::nextFrame();
  }
}

void LevelLoader::describe(pf::ClassBuilder<LevelLoader>& c) {
  c.field("loading", &LevelLoader::loading);
  c.field("slider", &LevelLoader::slider);
  c.op("LoadLevel", &LevelLoader::LoadLevel);
}
PF_REGISTER(LevelLoader)
