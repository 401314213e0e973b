/*
 * Plays out the life of simulated ads: a load draws its outcome on the caller's thread, and the
 * answer is queued on the simulation's worker, where it moves the ad's state and raises the event.
 * Showing needs a loaded ad and hands it to the presenter if there is one, or else to a timer.
 * Both finish through the same end callback, which marks the ad used and queues the closing
 * events. Queued answers check for destruction when they run, not when they are queued. Banners
 * skip the show step and go on screen from their fill.
 */
#include "platform/ads/unit_sdk.h"

namespace pf::ads {

namespace {
constexpr const char* kUnitNetwork = "Ad network 1";
}

// The flag is set before done runs, so a callback that asks initialized() gets true. The task
// holds a bare this, so the SDK must outlive it.
void UnitSdk::initialize(const std::string& appId, std::function<void()> done) {
  ++initializeCalls_;
  appId_ = appId;
  sim_.worker().after(sim_.config().initDelay, [this, done = std::move(done)] {
    initialized_ = true;
    if (done) done();
  });
}

// ------------------------------------------------------------------------------------ load cycle
void UnitAd::raiseLater(std::weak_ptr<UnitAd> self, std::function<void(UnitAd&)> fn, double delay) {
  // A negative delay, the default, stands for the configured callback delay; zero is kept as a
  // real delay.
  if (delay < 0) delay = sdk_.sim().config().callbackDelay;
  sdk_.sim().worker().after(delay, [self = std::move(self), fn = std::move(fn)] {
    if (auto ad = self.lock(); ad && !ad->destroyed()) fn(*ad);
  });
}

// Owning the ad here lets its closing events arrive after the game has dropped its last pointer;
// raiseLater would lose them.
void UnitAd::raiseKeepingAlive(std::shared_ptr<UnitAd> self, std::function<void(UnitAd&)> fn) {
  sdk_.sim().worker().after(sdk_.sim().config().callbackDelay,
                            [self = std::move(self), fn = std::move(fn)] {
                              if (!self->destroyed()) fn(*self);
                            });
}

void UnitAd::startLoad(std::weak_ptr<UnitAd> self, std::function<void()> onFill) {
  State s = state_;
  // New, Loaded and Used ads may load. Reloading a Loaded ad gives up its fill: isLoaded() is
  // false until the new answer arrives.
  if (s == State::Destroyed || s == State::Loading || s == State::Showing) return;
  state_ = State::Loading;
  ++sdk_.sim().loadRequests;
  // The outcome is drawn now, on the caller's thread, so a seeded run replays the same ads
  // whatever the threads do.
  Sim& sim = sdk_.sim();
  // Stays empty for a fill. The fill draw is made only when the failure draw passes, so fillRate
  // applies to what loadFailure leaves over.
  std::string error;
  if (unitId_.empty())
    error = "Invalid ad unit identifier";
  else if (sim.chance(sim.config().loadFailure))
    error = "Internal error";
  else if (!sim.chance(sim.config().fillRate))
    error = "No fill";
  raiseLater(
      std::move(self),
      [error, onFill = std::move(onFill)](UnitAd& ad) {
        if (error.empty()) {
          // State changes before the events, so a handler can call show() at once, or loadAd()
          // again after a failure.
          ad.state_ = State::Loaded;
          if (onFill) onFill();
          ad.OnAdLoaded.raise();
        } else {
          ad.state_ = State::New;
          ad.OnAdFailedToLoad.raise(AdErrorArgs{error});
        }
      },
      sim.config().loadDelay);
}

// ---------------------------------------------------------------------------------- interstitial
std::shared_ptr<InterstitialAd> InterstitialAd::create(UnitSdk& sdk, std::string unitId) {
  // The constructor is not public, so make_shared cannot reach it. The ad must be owned by a
  // shared_ptr, or weak_from_this() in loadAd would be empty and no answer would arrive.
  return std::shared_ptr<InterstitialAd>(new InterstitialAd(sdk, std::move(unitId)));
}

void InterstitialAd::loadAd(const AdRequest&) { startLoad(weak_from_this()); }

void InterstitialAd::show() {
  if (state_ != State::Loaded) return;
  Sim& sim = sdk_.sim();
  ++sim.showRequests;
  std::weak_ptr<UnitAd> weak = weak_from_this();
  // A capped ad stays Loaded and can be shown later without a new load, unlike the failure below,
  // which uses it up.
  if (!sim.takeInterstitialSlot()) {
    raiseLater(weak, [](UnitAd& a) {
      static_cast<InterstitialAd&>(a).OnAdFailedToShow.raise(
          {"Frequency cap: no interstitial this soon"});
    });
    return;
  }
  if (sim.chance(sim.config().showFailure)) {
    state_ = State::Used;
    raiseLater(weak, [](UnitAd& a) {
      static_cast<InterstitialAd&>(a).OnAdFailedToShow.raise({"The ad could not be shown"});
    });
    return;
  }
  state_ = State::Showing;
  raiseLater(weak, [](UnitAd& a) { static_cast<InterstitialAd&>(a).OnAdOpening.raise(); });
  // The screen holds the ad until it is closed, as the network does.
  auto end = [self = shared_from_this()](ViewEnd) {
    if (self->destroyed()) return;
    // The way the view ended is ignored: skipped or watched, an interstitial just closes.
    self->state_ = State::Used;
    self->raiseKeepingAlive(self,
                            [](UnitAd& a) { static_cast<InterstitialAd&>(a).OnAdClosed.raise(); });
  };
  if (Presenter* p = sim.presenter())
    p->showFullScreen({kUnitNetwork, unitId_, false, false}, end, [] {});
  else
    sim.worker().after(sim.config().adLength, [end] { end(ViewEnd::Watched); });
}

void InterstitialAd::destroy() { state_ = State::Destroyed; }

// -------------------------------------------------------------------------------------- rewarded
std::shared_ptr<RewardedAd> RewardedAd::create(UnitSdk& sdk, std::string unitId) {
  return std::shared_ptr<RewardedAd>(new RewardedAd(sdk, std::move(unitId)));
}

void RewardedAd::loadAd(const AdRequest&) { startLoad(weak_from_this()); }

void RewardedAd::show() {
  Sim& sim = sdk_.sim();
  ++sim.showRequests;
  std::weak_ptr<UnitAd> weak = weak_from_this();
  // The reason is kept as a bare pointer until the worker runs, so pass string literals only.
  auto fail = [&](const char* why) {
    raiseLater(weak,
               [why](UnitAd& a) { static_cast<RewardedAd&>(a).OnAdFailedToShow.raise({why}); });
  };
  if (state_ != State::Loaded) {
    // A second show() during a view fails here without disturbing the first.
    if (!destroyed()) fail("The ad is not ready");
    return;
  }
  if (sim.chance(sim.config().showFailure)) {
    state_ = State::Used;
    fail("The ad could not be shown");
    return;
  }
  state_ = State::Showing;
  raiseLater(weak, [](UnitAd& a) { static_cast<RewardedAd&>(a).OnAdOpening.raise(); });
  // Copied at show time, so later changes to the settings do not alter this view's reward.
  Reward reward{sim.config().rewardType, sim.config().rewardAmount};
  auto end = [self = shared_from_this(), reward](ViewEnd how) {
    if (self->destroyed()) return;
    self->state_ = State::Used;
    // Reward and close carry the same delay, so queuing the reward first is what puts it ahead.
    if (how == ViewEnd::Watched)
      self->raiseKeepingAlive(self, [reward](UnitAd& a) {
        static_cast<RewardedAd&>(a).OnUserEarnedReward.raise(reward);
      });
    self->raiseKeepingAlive(self,
                            [](UnitAd& a) { static_cast<RewardedAd&>(a).OnAdClosed.raise(); });
  };
  if (Presenter* p = sim.presenter())
    p->showFullScreen({kUnitNetwork, unitId_, true, true}, end, [] {});
  else
    sim.worker().after(sim.config().adLength, [end] { end(ViewEnd::Watched); });
}

void RewardedAd::destroy() { state_ = State::Destroyed; }

// ---------------------------------------------------------------------------------------- banner
std::shared_ptr<BannerView> BannerView::create(UnitSdk& sdk, std::string unitId, AdSize size,
                                               AdPosition position) {
  return std::shared_ptr<BannerView>(new BannerView(sdk, std::move(unitId), size, position));
}

void BannerView::loadAd(const AdRequest&) {
  std::weak_ptr<BannerView> weak = weak_from_this();
  startLoad(weak, [weak] {
    // On the worker: the screen is the main thread's, and the banner may be gone by then.
    auto self = weak.lock();
    if (!self) return;
    self->sdk_.sim().toMain([weak] {
      auto b = weak.lock();
      // Checked again on the main thread, since destroy() may have come first. A nonzero id means
      // a reload leaves the existing banner up.
      if (!b || b->destroyed() || b->screenId_ != 0) return;
      Sim& sim = b->sdk_.sim();
      if (Presenter* p = sim.presenter()) {
        b->screenId_ = sim.nextBannerId();
        // The position travels as its enum number, Top as 0 and Center as 6, so reordering
        // AdPosition changes what the presenter receives.
        p->showBanner(b->screenId_, {kUnitNetwork, b->unitId_, int(b->position_), b->size_.width,
                                     b->size_.height});
      }
    });
  });
}

void BannerView::destroy() {
  state_ = State::Destroyed;
  // The exchange makes a repeated destroy() harmless: with id 7, the first call hides 7 and the
  // next gets 0.
  if (int id = screenId_.exchange(0))
    if (Presenter* p = sdk_.sim().presenter()) p->hideBanner(id);
}

}  // namespace pf::ads
