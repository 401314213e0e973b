// Every advertising identifier of both ad networks for both mobile systems, the store and
// promotion links and the test-mode switch, on one object that lives for the whole run.
#pragma once

#include <string>

#include "platform/engine/engine.h"

// A replay being watched is a viewing: it shows no ad, whatever its run did. Says so in the log.
bool noAdsNow();

class AdSettings : public pf::Behaviour {
 public:
  bool testMode = true;
  std::string orbisIOSAdId = "5000001";
  std::string orbisIOSPlacementBannerId = "Banner_iOS";
  std::string orbisIOSPlacementInterstitialId = "Interstitial_iOS";
  std::string orbisIOSPlacementRewardedId = "Rewarded_iOS";
  std::string orbisAndroidAdId = "5000002";
  std::string orbisAndroidPlacementBannerId = "Banner_Android";
  std::string orbisAndroidPlacementInterstitialId = "Interstitial_Android";
  std::string orbisAndroidPlacementRewardedId = "Rewarded_Android";
  std::string admobIOSAppId = "sim-pub-4102963857201846~1000000011";
  std::string admobIOSStandardBannerId = "sim-pub-4102963857201846/2000000011";
  std::string admobIOSStandardInterstitialId = "sim-pub-4102963857201846/2000000012";
  std::string admobIOSRewardedVideoId = "sim-pub-4102963857201846/2000000013";
  std::string admobAndroidAppId = "sim-pub-4102963857201846~1000000021";
  std::string admobAndroidBannerId = "sim-pub-4102963857201846/2000000021";
  std::string admobAndroidInterstitialId = "sim-pub-4102963857201846/2000000022";
  std::string admobAndroidRewardedVideoId = "sim-pub-4102963857201846/2000000023";
  // The first network's published test identifiers, in one place for the facade and the rewarded
  // button alike.
  std::string admobTestAppId = "sim-pub-0000000000000000~0000000000";
  std::string admobTestBannerId = "sim-pub-0000000000000000/0000000001";
  std::string admobTestInterstitialId = "sim-pub-0000000000000000/0000000002";
  std::string admobTestRewardedVideoId = "sim-pub-0000000000000000/0000000003";
  std::string iOSRateUsUrl, iOSMoreGamesUrl, iOSPrivacyPolicyUrl, iOSCrossPromoUrl;
  std::string androidRateUsUrl, androidMoreGamesUrl, androidPrivacyPolicyUrl, androidCrossPromoUrl;

  static AdSettings* Instance() { return pf::sceneInstance(instance, "Ads"); }

  void onStart() override;
  void onDestroy() override;
  static void describe(pf::ClassBuilder<AdSettings>& c);

 private:
  static inline pf::Ref<AdSettings> instance;
};
