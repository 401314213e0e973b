// The first ad network's facade: initializes the network, keeps one interstitial loaded at all
// times (a new request at start, after every close and after every failed load), shows it when
// asked and it is ready, and can show and hide a banner. It lives for the whole run.
//
// The network raises its events on its own thread; the handlers here run on the main thread,
// handed over through the engine's queue, and ignore events of an interstitial that has since
// been replaced.
#pragma once

#include <memory>
#include <string>

#include "platform/ads/unit_sdk.h"
#include "platform/engine/engine.h"

class Admob : public pf::Behaviour {
 public:
  std::string appId, bannerId, interstitialId, rewardedVideoId;
  std::shared_ptr<pf::ads::BannerView> bannerView;
  std::shared_ptr<pf::ads::InterstitialAd> interstitialAd;
  std::shared_ptr<pf::ads::RewardedAd> rewardedAd;  // never set by the facade

  static Admob* Instance() { return pf::sceneInstance(instance, "Admob"); }
  static void OutputMessage(const std::string& text) { outputMessage = text; }

  void RequestInterstitial();
  pf::ads::AdRequest CreateAdRequest() const;
  void ShowInterstitial();
  void HandleInterstitialFailedToLoad(pf::ads::InterstitialAd* sender,
                                      const pf::ads::AdErrorArgs& args);
  void HandleInterstitialClosed(pf::ads::InterstitialAd* sender);
  // adPosition: 0 top, 1 bottom, 2 top left, 3 top right, 4 bottom left, 5 bottom right, 6 centre.
  void ShowBanner(int adPosition);
  void HideBanner();

  void onStart() override;
  void onDestroy() override;
  static void describe(pf::ClassBuilder<Admob>& c);

 private:
  static inline pf::Ref<Admob> instance;
  static inline std::string outputMessage;
};
