/*
 * Owns the simulation, both networks and the screen, and drives them at each frame start: clock
 * first, then waiting callbacks, then the screen.
 */
#include "platform/ads/ads_system.h"

namespace pf::ads {

AdsSystem::AdsSystem(Engine& engine, SimConfig config) {
  // Read before config is moved into the Sim. Unset (-1) gives racing callbacks with a window and
  // settled ones in a headless engine.
  async_ = config.async < 0 ? !engine.headless : config.async == 1;
  sim_ = std::make_unique<Sim>(std::move(config));
  // The networks and the screen keep using *sim_, so it has to exist first.
  unit_ = std::make_unique<UnitSdk>(*sim_);
  placement_ = std::make_unique<PlacementSdk>(*sim_);
  screen_ = std::make_unique<AdScreen>(engine, *sim_);
  sim_->setPresenter(screen_.get());
  Engine* e = &engine;
  sim_->setMainQueue([e](std::function<void()> fn) { e->post(std::move(fn)); });
}

AdsSystem::~AdsSystem() {
  // The worker's tasks point into the networks: stop it before they go.
  sim_->worker().stop();
}

void AdsSystem::beginFrame(Engine& engine) {
  sim_->worker().advance(engine.realFrameTime());
  if (!async_) sim_->worker().settle();
  screen_->update();
}

AdsSystem* installAds(Engine& engine, SimConfig config) {
  // If a system is already installed, config is ignored.
  if (auto* s = engine.system<AdsSystem>()) return s;
  return engine.addSystem(std::make_unique<AdsSystem>(engine, std::move(config)));
}

AdsSystem* adsSystem() {
  Engine* e = Engine::currentPtr();
  return e ? e->system<AdsSystem>() : nullptr;
}

SimConfig& runAdSettings() {
  static SimConfig config;
  return config;
}

}  // namespace pf::ads
