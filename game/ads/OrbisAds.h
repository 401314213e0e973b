// The second ad network's facade: initializes the network with the game identifier from the ad
// settings, loads one interstitial and one rewarded video, shows them and a banner when asked,
// and turns every network callback into one log line that also goes to OnDebugLog's subscribers.
// It lives for the whole run. Callbacks reach it on the main thread (see MainThreadRelay.h).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ads/placement_sdk.h"
#include "platform/engine/engine.h"

class OrbisAds : public pf::Behaviour,
                 public pf::ads::InitializationListener,
                 public pf::ads::LoadListener,
                 public pf::ads::ShowListener {
 public:
  static constexpr const char* BANNER_PLACEMENT = "Banner_Android";
  static constexpr const char* VIDEO_PLACEMENT = "Interstitial_Android";
  static constexpr const char* REWARDED_VIDEO_PLACEMENT = "Rewarded_Android";
  std::string gameId;

  // OnDebugLog: subscribers get every log line of the facade. Adding and removing is safe from
  // any thread; a line goes to a snapshot of the subscribers taken under the lock.
  using DebugEvent = std::function<void(const std::string& msg)>;
  static int AddOnDebugLog(DebugEvent fn);
  static void RemoveOnDebugLog(int id);

  static OrbisAds* Instance() { return pf::sceneInstance(instance, "Orbis Ads"); }

  void ShowInterstitial();
  void ShowRewardedAd();
  void ShowBanner();
  void HideBanner();
  void DebugLog(const std::string& msg);

  void OnInitializationComplete() override;
  void OnInitializationFailed(pf::ads::InitError error, const std::string& message) override;
  void OnAdLoaded(const std::string& placement) override;
  void OnAdFailedToLoad(const std::string& placement, pf::ads::LoadError error,
                        const std::string& message) override;
  void OnShowFailure(const std::string& placement, pf::ads::ShowError error,
                     const std::string& message) override;
  void OnShowStart(const std::string& placement) override;
  void OnShowClick(const std::string& placement) override;
  void OnShowComplete(const std::string& placement, pf::ads::CompletionState state) override;

  void onStart() override;
  void onDestroy() override;
  static void describe(pf::ClassBuilder<OrbisAds>& c);

 private:
  static inline pf::Ref<OrbisAds> instance;
  std::shared_ptr<void> relay_;  // what the network holds for us
  pf::ads::PlacementSdk* sdk();
  template <class L>
  std::shared_ptr<L> listener();
};
