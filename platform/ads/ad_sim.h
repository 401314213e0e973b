// What both simulated ad networks share: the run's settings, the worker thread their callbacks
// come from, the random stream that decides fills and failures, and the screen that shows ads.
//
// Threads: the game calls the networks on the main thread; their callbacks run on the worker.
// Anything that touches the screen is handed to the main thread through `toMain`.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include <random>
#include "platform/ads/ad_config.h"
#include "platform/ads/ad_worker.h"

namespace pf::ads {

// A full-screen ad as the screen shows it.
struct FullScreenAd {
  std::string network;  // shown on the panel
  std::string unit;     // ad unit or placement
  bool rewarded = false;
  bool skippable = false;  // a skip button from the start (videos)
};
enum class ViewEnd { Watched, Skipped };

struct BannerAd {
  std::string network, unit;
  // Where the network wants it: 0 top, 1 bottom, 2 top left, 3 top right, 4 bottom left,
  // 5 bottom right, 6 centre.
  int anchor = 0;
  int width = 320, height = 50;  // the network's size in its own units
};

// The screen side. Called on the main thread only.
class Presenter {
 public:
  virtual ~Presenter() = default;
  // ended runs once, on the main thread, when the ad is closed; clicked for every click on it.
  virtual void showFullScreen(const FullScreenAd& ad, std::function<void(ViewEnd)> ended,
                              std::function<void()> clicked) = 0;
  virtual void showBanner(int id, const BannerAd& banner) = 0;
  virtual void hideBanner(int id) = 0;
};

class Sim {
 public:
  explicit Sim(SimConfig config);
  const SimConfig& config() const { return config_; }
  Worker& worker() { return worker_; }
  // True with probability p, from the run's own stream (so a seed replays the same ads).
  bool chance(float p);
  // Runs fn on the main thread (through the engine's queue once the ads system is installed).
  void toMain(std::function<void()> fn);
  void setMainQueue(std::function<void(std::function<void()>)> post) { post_ = std::move(post); }
  void setPresenter(Presenter* p) { presenter_ = p; }
  Presenter* presenter() const { return presenter_; }
  int nextBannerId() { return ++bannerIds_; }
  // Whether an interstitial may show now under the frequency cap (see SimConfig); a yes counts as
  // the one shown. Main thread.
  bool takeInterstitialSlot();

  // What the networks were asked for in this run (both networks together).
  std::atomic<int> loadRequests{0};
  std::atomic<int> showRequests{0};

 private:
  SimConfig config_;
  Worker worker_;
  std::mutex rngMutex_;
  std::mt19937_64 rng_;
  std::function<void(std::function<void()>)> post_;
  Presenter* presenter_ = nullptr;
  int bannerIds_ = 0;
  double lastInterstitial_ = -1;  // worker clock of the last interstitial shown; -1 none yet
};

}  // namespace pf::ads
