/*
 * Simulates an ad network addressed by placement name, with initialization, loads, full-screen
 * shows and one banner at a time. Requests draw their outcome from the settings and the random
 * stream, and listeners hear of it later, from tasks on the worker. A placement goes from Loading
 * to Ready or NotLoaded, from Ready to Showing, and back to NotLoaded when the ad closes, so the
 * next show needs a new load. m_ guards this state because callers and worker tasks both touch it;
 * listeners are called with it released.
 */
#include "platform/ads/placement_sdk.h"

#include <algorithm>
#include <cctype>

namespace pf::ads {

namespace {
constexpr const char* kPlacementNetwork = "Ad network 2";

// Takes a copy to lower its case, so "RewardedVideo" matches. The answer exempts a placement from
// the interstitial cap and sets the panel's wording. The unsigned char parameter matters because
// std::tolower is undefined for negative values.
bool isRewardedPlacement(std::string p) {
  std::transform(p.begin(), p.end(), p.begin(), [](unsigned char c) { return std::tolower(c); });
  return p.find("rewarded") != std::string::npos;
}
}  // namespace

std::string_view nameOf(InitError e) {
  return e == InitError::Internal ? "InternalError" : "InvalidArgument";
}
std::string_view nameOf(LoadError e) {
  switch (e) {
    case LoadError::NotInitialized:
      return "NotInitialized";
    case LoadError::NoFill:
      return "NoFill";
    case LoadError::Internal:
      return "InternalError";
    case LoadError::InvalidArgument:
      return "InvalidArgument";
  }
  return "?";
}
std::string_view nameOf(ShowError e) {
  switch (e) {
    case ShowError::NotInitialized:
      return "NotInitialized";
    case ShowError::NotReady:
      return "NotReady";
    case ShowError::AlreadyShowing:
      return "AlreadyShowing";
    case ShowError::Internal:
      return "InternalError";
  }
  return "?";
}
std::string_view nameOf(CompletionState s) {
  return s == CompletionState::Completed ? "Completed"
         : s == CompletionState::Skipped ? "Skipped"
                                         : "Unknown";
}

// -------------------------------------------------------------------------------- initialization
void PlacementSdk::initialize(const std::string& gameId, bool testMode, bool /*perPlacementLoad*/,
                              std::shared_ptr<InitializationListener> listener) {
  // Digits only: "12345" passes and "12a" fails. The empty test is needed because all_of is true
  // for an empty range.
  bool valid = !gameId.empty() && std::all_of(gameId.begin(), gameId.end(),
                                              [](unsigned char c) { return std::isdigit(c); });
  bool fail = !valid || sim_.config().initFailure;
  {
    std::lock_guard lock(m_);
    ++initializeCalls_;
    testMode_ = testMode;
    if (init_ == Init::Done)
      fail = false;  // a second call answers like the first
    else
      init_ = Init::Running;
  }
  sim_.worker().after(sim_.config().initDelay, [this, valid, fail, listener] {
    std::vector<std::pair<std::string, std::shared_ptr<LoadListener>>> waiting;
    {
      std::lock_guard lock(m_);
      if (init_ != Init::Done) init_ = fail ? Init::Failed : Init::Done;
      // Taken out under the lock but replayed below after its release, since load() locks m_
      // itself. After a successful start the replayed loads go on to loadAfterInit().
      waiting.swap(waitingLoads_);
    }
    if (listener) {
      if (!fail)
        listener->OnInitializationComplete();
      else if (!valid)
        listener->OnInitializationFailed(InitError::InvalidArgument, "Invalid game identifier");
      else
        listener->OnInitializationFailed(InitError::Internal, "Initialization failed");
    }
    for (auto& [placement, l] : waiting) load(placement, l);
  });
}

bool PlacementSdk::isInitialized() const {
  std::lock_guard lock(m_);
  return init_ == Init::Done;
}
bool PlacementSdk::testMode() const {
  std::lock_guard lock(m_);
  return testMode_;
}
int PlacementSdk::initializeCalls() const {
  std::lock_guard lock(m_);
  return initializeCalls_;
}

// ---------------------------------------------------------------------------------------- loads
void PlacementSdk::load(const std::string& placement, std::shared_ptr<LoadListener> listener) {
  Init init;
  {
    std::lock_guard lock(m_);
    init = init_;
    // Queued under the same lock that read init_. Otherwise the worker could finish initialization
    // and empty the list in between, and this load would wait with nothing left to replay it.
    if (init == Init::Running) waitingLoads_.push_back({placement, listener});
  }
  if (init == Init::Running) return;
  if (init != Init::Done) {
    sim_.worker().after(sim_.config().callbackDelay, [placement, listener] {
      if (listener)
        listener->OnAdFailedToLoad(placement, LoadError::NotInitialized,
                                   "The ad network is not initialized");
    });
    return;
  }
  loadAfterInit(placement, std::move(listener));
}

// Draws the result now and delivers it after loadDelay. An empty message stands for success, so
// error counts only when a message is set. The failure draw comes first: with loadFailure 0.1 and
// fillRate 0.8, 10% of loads fail internally, 18% (0.9 * 0.2) find no fill and 72% succeed.
void PlacementSdk::loadAfterInit(const std::string& placement,
                                 std::shared_ptr<LoadListener> listener) {
  ++sim_.loadRequests;
  LoadError error = LoadError::NoFill;
  std::string message;
  if (placement.empty()) {
    error = LoadError::InvalidArgument;
    message = "No placement given";
  } else if (sim_.chance(sim_.config().loadFailure)) {
    error = LoadError::Internal;
    message = "Internal error";
  } else if (!sim_.chance(sim_.config().fillRate)) {
    message = "No fill for this placement";
  }
  {
    std::lock_guard lock(m_);
    Slot& s = slots_[placement];
    if (s != Slot::Showing) s = Slot::Loading;
  }
  sim_.worker().after(sim_.config().loadDelay, [this, placement, listener, error, message] {
    {
      std::lock_guard lock(m_);
      Slot& s = slots_[placement];
      if (s == Slot::Loading) s = message.empty() ? Slot::Ready : Slot::NotLoaded;
    }
    if (!listener) return;
    if (message.empty())
      listener->OnAdLoaded(placement);
    else
      listener->OnAdFailedToLoad(placement, error, message);
  });
}

bool PlacementSdk::isReady(const std::string& placement) const {
  std::lock_guard lock(m_);
  // find() rather than operator[], so asking about an unknown placement adds no slot.
  auto it = slots_.find(placement);
  return it != slots_.end() && it->second == Slot::Ready;
}

// ---------------------------------------------------------------------------------------- shows
void PlacementSdk::show(const std::string& placement, std::shared_ptr<ShowListener> listener) {
  ++sim_.showRequests;
  const double later = sim_.config().callbackDelay;
  // Captures by reference because it is used only during this call; the task it queues outlives
  // the call and therefore copies what it needs.
  auto fail = [&](ShowError e, std::string msg) {
    sim_.worker().after(later, [placement, listener, e, msg] {
      if (listener) listener->OnShowFailure(placement, e, msg);
    });
  };
  {
    std::lock_guard lock(m_);
    if (init_ != Init::Done)
      return fail(ShowError::NotInitialized, "The ad network is not initialized");
    if (showing_) return fail(ShowError::AlreadyShowing, "Another ad is showing");
    auto it = slots_.find(placement);
    if (it == slots_.end() || it->second != Slot::Ready)
      return fail(ShowError::NotReady, "Placement " + placement + " is not ready");
    // Asked only after the readiness checks, because a yes uses up the slot. With a grace of 60
    // and a gap of 120, a show at 70 s passes, one at 150 s is refused and the next can pass from
    // 190 s. A refusal leaves the placement Ready.
    if (!isRewardedPlacement(placement) && !sim_.takeInterstitialSlot())
      return fail(ShowError::Internal, "Frequency cap: no interstitial this soon");
    if (sim_.chance(sim_.config().showFailure)) {
      // Unlike a cap refusal, a failed show uses up the ad, and the placement must be loaded
      // again.
      it->second = Slot::NotLoaded;
      return fail(ShowError::Internal, "The ad could not be shown");
    }
    it->second = Slot::Showing;
    // One flag for all placements, set under the same lock as the checks, so a second show gets
    // AlreadyShowing until ended() clears it.
    showing_ = true;
  }
  sim_.worker().after(later, [placement, listener] {
    if (listener) listener->OnShowStart(placement);
  });
  // Frees the placement and the flag before OnShowComplete is queued, so a listener can start the
  // next load from that callback.
  auto ended = [this, placement, listener, later](ViewEnd how) {
    {
      std::lock_guard lock(m_);
      slots_[placement] = Slot::NotLoaded;
      showing_ = false;
    }
    auto state = how == ViewEnd::Watched ? CompletionState::Completed : CompletionState::Skipped;
    sim_.worker().after(later, [placement, listener, state] {
      if (listener) listener->OnShowComplete(placement, state);
    });
  };
  auto clicked = [this, placement, listener, later] {
    sim_.worker().after(later, [placement, listener] {
      if (listener) listener->OnShowClick(placement);
    });
  };
  bool rewarded = isRewardedPlacement(placement);
  // The presenter is called directly, so show() belongs on the main thread. Without one, the ad
  // counts as watched after adLength seconds and ended() runs on the worker, which its own locking
  // allows for.
  if (Presenter* p = sim_.presenter())
    p->showFullScreen({kPlacementNetwork, placement, rewarded, true}, ended, clicked);
  else
    sim_.worker().after(sim_.config().adLength, [ended] { ended(ViewEnd::Watched); });
}

// --------------------------------------------------------------------------------------- banner
void PlacementSdk::setBannerPosition(BannerPosition p) {
  std::lock_guard lock(m_);
  bannerPos_ = p;
}
BannerPosition PlacementSdk::bannerPosition() const {
  std::lock_guard lock(m_);
  return bannerPos_;
}
int PlacementSdk::bannerHideCalls() const {
  std::lock_guard lock(m_);
  return bannerHideCalls_;
}

void PlacementSdk::showBanner(const std::string& placement) {
  bool filled = !placement.empty() && sim_.chance(sim_.config().fillRate);
  {
    std::lock_guard lock(m_);
    if (init_ != Init::Done || bannerId_ != 0) return;
    bannerWanted_ = true;
    bannerPlacement_ = placement;
  }
  if (!filled) return;
  sim_.worker().after(sim_.config().loadDelay, [this] {
    // The delay runs on the worker, but the presenter may be called only on the main thread.
    sim_.toMain([this] {
      BannerAd b;
      {
        std::lock_guard lock(m_);
        // Checked again because things may have changed during the delay: hideBanner() cancels a
        // pending banner, and of two pending requests only the first to arrive gets an id.
        if (!bannerWanted_ || bannerId_ != 0) return;
        // Indexed by the value of BannerPosition, so the order must follow that enum: value 1
        // gives anchor 2, top left, and value 3 gives anchor 1, bottom.
        static const int kAnchor[] = {0, 2, 3, 1, 4, 5, 6};  // onto the screen's anchor numbers
        b = {kPlacementNetwork, bannerPlacement_, kAnchor[int(bannerPos_)], 320, 50};
        bannerId_ = sim_.nextBannerId();
      }
      if (Presenter* p = sim_.presenter()) p->showBanner(bannerId_, b);
    });
  });
}

void PlacementSdk::hideBanner(bool destroy) {
  int id;
  {
    std::lock_guard lock(m_);
    ++bannerHideCalls_;
    bannerWanted_ = false;
    id = bannerId_;
    // Ids start at 1, so 0 can mean no banner. Taking the id and clearing it in one lock makes a
    // repeated hide find 0 and leave the presenter alone, though the call is still counted.
    bannerId_ = 0;
    if (destroy) bannerPlacement_.clear();
  }
  if (id)
    if (Presenter* p = sim_.presenter()) p->hideBanner(id);
}

}  // namespace pf::ads
