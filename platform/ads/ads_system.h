// The ads system: puts the two simulated ad networks, their worker thread and their screen into
// the engine's frame.
//
// At each frame start it moves the worker's clock by the frame's real time; in a deterministic run
// it then waits until every callback due by now has run, so what they hand to the main thread is
// drained in this same frame (step 2 of Engine::step). The game reaches the networks through
// adsSystem(); without an installed system it gets null and shows no ads.
#pragma once

#include <memory>

#include "platform/ads/ad_config.h"
#include "platform/ads/ad_screen.h"
#include "platform/ads/ad_sim.h"
#include "platform/ads/placement_sdk.h"
#include "platform/ads/unit_sdk.h"
#include "platform/engine/engine.h"

namespace pf::ads {

class AdsSystem : public EngineSystem {
 public:
  AdsSystem(Engine& engine, SimConfig config);
  ~AdsSystem() override;
  void beginFrame(Engine& engine) override;

  Sim& sim() { return *sim_; }
  UnitSdk& unitSdk() { return *unit_; }
  PlacementSdk& placementSdk() { return *placement_; }
  AdScreen& screen() { return *screen_; }
  bool deterministic() const { return !async_; }

 private:
  std::unique_ptr<Sim> sim_;
  std::unique_ptr<UnitSdk> unit_;
  std::unique_ptr<PlacementSdk> placement_;
  std::unique_ptr<AdScreen> screen_;
  bool async_ = false;
};

// Adds the system (once; a second call replaces the settings of the first's networks only if
// none was installed yet) and returns it.
AdsSystem* installAds(Engine& engine, SimConfig config = {});
// The installed system of the current engine, or null.
AdsSystem* adsSystem();

// Settings for this run's ads: set by the executable from its command line before the game is
// put together.
SimConfig& runAdSettings();

}  // namespace pf::ads
