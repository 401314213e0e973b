#include "platform/ads/ad_sim.h"

namespace pf::ads {

Sim::Sim(SimConfig config) : config_(std::move(config)), rng_(config_.seed) {}

bool Sim::takeInterstitialSlot() {
  double now = worker_.now();
  if (now < config_.interstitialGrace) return false;
  if (lastInterstitial_ >= 0 && now - lastInterstitial_ < config_.interstitialGap) return false;
  lastInterstitial_ = now;
  return true;
}

bool Sim::chance(float p) {
  if (p <= 0) return false;
  if (p >= 1) return true;
  std::lock_guard lock(rngMutex_);
  return std::uniform_real_distribution<double>(0, 1)(rng_) < p;
}

void Sim::toMain(std::function<void()> fn) {
  if (post_)
    post_(std::move(fn));
  else
    fn();  // no engine (a bare unit test): the caller is the main thread
}

}  // namespace pf::ads
