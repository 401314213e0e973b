// The second simulated ad network: a game identifier and named placements, loaded and shown
// through listener objects the game hands in.
//
// Calls come from the main thread; every listener callback runs later on the ads worker thread.
// Listeners are held as shared pointers, so one that the game dropped is never called on a dead
// object. A placement loads once per load request; a shown ad must be loaded again before it can
// be shown again. No network traffic: fills and failures come from the run's ad settings.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/ads/ad_sim.h"

namespace pf::ads {

enum class InitError { Internal, InvalidArgument };
enum class LoadError { NotInitialized, NoFill, Internal, InvalidArgument };
enum class ShowError { NotInitialized, NotReady, AlreadyShowing, Internal };
enum class CompletionState { Completed, Skipped, Unknown };
enum class BannerPosition {
  TopCenter,
  TopLeft,
  TopRight,
  BottomCenter,
  BottomLeft,
  BottomRight,
  Center
};

// The network's own names for its error kinds and completion states (they appear in log lines).
std::string_view nameOf(InitError e);
std::string_view nameOf(LoadError e);
std::string_view nameOf(ShowError e);
std::string_view nameOf(CompletionState s);

class InitializationListener {
 public:
  virtual ~InitializationListener() = default;
  virtual void OnInitializationComplete() = 0;
  virtual void OnInitializationFailed(InitError error, const std::string& message) = 0;
};
class LoadListener {
 public:
  virtual ~LoadListener() = default;
  virtual void OnAdLoaded(const std::string& placement) = 0;
  virtual void OnAdFailedToLoad(const std::string& placement, LoadError error,
                                const std::string& message) = 0;
};
class ShowListener {
 public:
  virtual ~ShowListener() = default;
  virtual void OnShowFailure(const std::string& placement, ShowError error,
                             const std::string& message) = 0;
  virtual void OnShowStart(const std::string& placement) = 0;
  virtual void OnShowClick(const std::string& placement) = 0;
  virtual void OnShowComplete(const std::string& placement, CompletionState state) = 0;
};

class PlacementSdk {
 public:
  explicit PlacementSdk(Sim& sim) : sim_(sim) {}
  void initialize(const std::string& gameId, bool testMode, bool perPlacementLoad,
                  std::shared_ptr<InitializationListener> listener);
  bool isInitialized() const;
  bool testMode() const;
  int initializeCalls() const;
  // Before initialize: fails with NotInitialized. While initializing: waits for it.
  void load(const std::string& placement, std::shared_ptr<LoadListener> listener);
  void show(const std::string& placement, std::shared_ptr<ShowListener> listener);
  bool isReady(const std::string& placement) const;

  void setBannerPosition(BannerPosition p);
  BannerPosition bannerPosition() const;
  // Banners need no load step: the banner comes up once it has filled.
  void showBanner(const std::string& placement);
  // Hides it; destroy = false keeps it for the next showBanner.
  void hideBanner(bool destroy = false);
  int bannerHideCalls() const;

 private:
  enum class Slot { NotLoaded, Loading, Ready, Showing };
  enum class Init { None, Running, Done, Failed };
  void loadAfterInit(const std::string& placement, std::shared_ptr<LoadListener> listener);

  Sim& sim_;
  mutable std::mutex m_;
  Init init_ = Init::None;
  bool testMode_ = false;
  int initializeCalls_ = 0;
  std::map<std::string, Slot> slots_;
  std::vector<std::pair<std::string, std::shared_ptr<LoadListener>>> waitingLoads_;
  bool showing_ = false;
  BannerPosition bannerPos_ = BannerPosition::BottomCenter;
  int bannerId_ = 0;             // on screen, or 0
  bool bannerWanted_ = false;    // shown and not hidden since
  std::string bannerPlacement_;  // kept while hidden
  int bannerHideCalls_ = 0;
};

}  // namespace pf::ads
