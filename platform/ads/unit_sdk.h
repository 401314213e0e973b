// The first simulated ad network: an app identifier, ad units, and one object per ad
// (interstitial, rewarded video, banner) whose events the game subscribes to.
//
// Calls come from the main thread; every event is raised later on the ads worker thread, as the
// real network's SDK does, so subscribers must hand their work to the main thread themselves.
// An ad that was destroyed raises nothing more. No network traffic: fills and failures come from
// the run's ad settings.
//
//   UnitSdk sdk(sim);
//   sdk.initialize("sim-pub-0000000000000000~0000000001");
//   auto ad = InterstitialAd::create(sdk, unitId);
//   ad->OnAdClosed.subscribe([] { ... });   // worker thread
//   ad->loadAd(AdRequest::Builder().build());
//   ... later: if (ad->isLoaded()) ad->show();
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ads/ad_sim.h"

namespace pf::ads {

// A subscriber list that may be changed from any thread while it is raised: the raise calls a
// snapshot taken under the lock.
template <class... A>
class AdEvent {
 public:
  using Fn = std::function<void(A...)>;
  void subscribe(Fn fn) {
    std::lock_guard lock(m_);
    fns_.push_back(std::make_shared<Fn>(std::move(fn)));
  }
  void clear() {
    std::lock_guard lock(m_);
    fns_.clear();
  }
  size_t count() const {
    std::lock_guard lock(m_);
    return fns_.size();
  }
  void raise(A... args) const {
    std::vector<std::shared_ptr<Fn>> snapshot;
    {
      std::lock_guard lock(m_);
      snapshot = fns_;
    }
    for (auto& f : snapshot) (*f)(args...);
  }

 private:
  mutable std::mutex m_;
  std::vector<std::shared_ptr<Fn>> fns_;
};

// An ad request: this game sends no keywords, test devices or extras.
struct AdRequest {
  class Builder {
   public:
    AdRequest build() const { return {}; }
  };
};
struct AdErrorArgs {
  std::string message;
};
struct Reward {
  std::string type;
  double amount = 0;
};
struct AdSize {
  int width, height;
  static constexpr AdSize banner() { return {320, 50}; }
};
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

class UnitSdk {
 public:
  explicit UnitSdk(Sim& sim) : sim_(sim) {}
  // Stored only: a desktop app is not paused by its ads (the game keeps its own pause).
  void setPauseOnBackground(bool on) { pauseOnBackground_ = on; }
  bool pauseOnBackground() const { return pauseOnBackground_; }
  // Answers on the worker thread; loads made before the answer wait for it.
  void initialize(const std::string& appId, std::function<void()> done = {});
  bool initialized() const { return initialized_; }
  int initializeCalls() const { return initializeCalls_; }
  const std::string& appId() const { return appId_; }
  Sim& sim() { return sim_; }

 private:
  Sim& sim_;
  bool pauseOnBackground_ = false;
  std::atomic<bool> initialized_{false};
  int initializeCalls_ = 0;
  std::string appId_;
};

// What the three ad kinds share: the load cycle and the show guard.
class UnitAd {
 public:
  virtual ~UnitAd() = default;
  const std::string& unitId() const { return unitId_; }
  bool isLoaded() const { return state_ == State::Loaded; }
  bool destroyed() const { return state_ == State::Destroyed; }
  AdEvent<> OnAdLoaded;
  AdEvent<const AdErrorArgs&> OnAdFailedToLoad;

 protected:
  enum class State { New, Loading, Loaded, Showing, Used, Destroyed };
  UnitAd(UnitSdk& sdk, std::string unitId) : sdk_(sdk), unitId_(std::move(unitId)) {}
  // Starts the load; the answer raises OnAdLoaded or OnAdFailedToLoad on the worker.
  void startLoad(std::weak_ptr<UnitAd> self, std::function<void()> onFill = {});
  void raiseLater(std::weak_ptr<UnitAd> self, std::function<void(UnitAd&)> fn, double delay = -1);
  // The same for a shown ad's last events: the network keeps the ad alive until they are raised,
  // even if the game let go of it meanwhile.
  void raiseKeepingAlive(std::shared_ptr<UnitAd> self, std::function<void(UnitAd&)> fn);
  UnitSdk& sdk_;
  std::string unitId_;
  std::atomic<State> state_{State::New};
};

class InterstitialAd : public UnitAd, public std::enable_shared_from_this<InterstitialAd> {
 public:
  static std::shared_ptr<InterstitialAd> create(UnitSdk& sdk, std::string unitId);
  AdEvent<> OnAdOpening;
  AdEvent<const AdErrorArgs&> OnAdFailedToShow;
  AdEvent<> OnAdClosed;
  void loadAd(const AdRequest&);
  // Shows a loaded ad; does nothing for one that is not loaded.
  void show();
  void destroy();

 private:
  using UnitAd::UnitAd;
};

class RewardedAd : public UnitAd, public std::enable_shared_from_this<RewardedAd> {
 public:
  static std::shared_ptr<RewardedAd> create(UnitSdk& sdk, std::string unitId);
  AdEvent<> OnAdOpening;
  AdEvent<const AdErrorArgs&> OnAdFailedToShow;
  AdEvent<const Reward&> OnUserEarnedReward;  // watched to the end: raised before OnAdClosed
  AdEvent<> OnAdClosed;
  void loadAd(const AdRequest&);
  // Shows a loaded ad; one that is not loaded answers with OnAdFailedToShow.
  void show();
  void destroy();

 private:
  using UnitAd::UnitAd;
};

class BannerView : public UnitAd, public std::enable_shared_from_this<BannerView> {
 public:
  static std::shared_ptr<BannerView> create(UnitSdk& sdk, std::string unitId, AdSize size,
                                            AdPosition position);
  // The banner shows itself on screen once it has loaded.
  void loadAd(const AdRequest&);
  void destroy();
  AdPosition position() const { return position_; }
  bool onScreen() const { return screenId_ != 0; }

 private:
  BannerView(UnitSdk& sdk, std::string unitId, AdSize size, AdPosition pos)
      : UnitAd(sdk, std::move(unitId)), size_(size), position_(pos) {}
  AdSize size_;
  AdPosition position_;
  std::atomic<int> screenId_{0};
};

}  // namespace pf::ads
