/*
 * Makes the advertising identifiers, links and test switch available by name to the engine, and
 * keeps their object for the whole run. It also holds the replay check that the ad facades make
 * before they show anything.
 */
#include "game/ads/AdSettings.h"

#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"
#include "platform/store/prefs.h"

void AdSettings::onStart() { pf::Engine::current().markPersistent(&object()); }

// The shared reference is cleared only by the object it points to, so destroying a second
// AdSettings leaves the one in use reachable.
void AdSettings::onDestroy() {
  if (instance.get() == this) instance.reset();
}

// The strings are names of their own that the compiler does not compare with the members, so a
// renamed member keeps its old name here until the string is changed too.
void AdSettings::describe(pf::ClassBuilder<AdSettings>& c) {
  using A = AdSettings;
  c.field("testMode", &A::testMode);
  c.field("orbisIOSAdId", &A::orbisIOSAdId);
  c.field("orbisIOSPlacementBannerId", &A::orbisIOSPlacementBannerId);
  c.field("orbisIOSPlacementInterstitialId", &A::orbisIOSPlacementInterstitialId);
  c.field("orbisIOSPlacementRewardedId", &A::orbisIOSPlacementRewardedId);
  c.field("orbisAndroidAdId", &A::orbisAndroidAdId);
  c.field("orbisAndroidPlacementBannerId", &A::orbisAndroidPlacementBannerId);
  c.field("orbisAndroidPlacementInterstitialId", &A::orbisAndroidPlacementInterstitialId);
  c.field("orbisAndroidPlacementRewardedId", &A::orbisAndroidPlacementRewardedId);
  c.field("admobIOSAppId", &A::admobIOSAppId);
  c.field("admobIOSStandardBannerId", &A::admobIOSStandardBannerId);
  c.field("admobIOSStandardInterstitialId", &A::admobIOSStandardInterstitialId);
  c.field("admobIOSRewardedVideoId", &A::admobIOSRewardedVideoId);
  c.field("admobAndroidAppId", &A::admobAndroidAppId);
  c.field("admobAndroidBannerId", &A::admobAndroidBannerId);
  c.field("admobAndroidInterstitialId", &A::admobAndroidInterstitialId);
  c.field("admobAndroidRewardedVideoId", &A::admobAndroidRewardedVideoId);
  c.field("admobTestAppId", &A::admobTestAppId);
  c.field("admobTestBannerId", &A::admobTestBannerId);
  c.field("admobTestInterstitialId", &A::admobTestInterstitialId);
  c.field("admobTestRewardedVideoId", &A::admobTestRewardedVideoId);
  c.field("iOSRateUsUrl", &A::iOSRateUsUrl);
  c.field("iOSMoreGamesUrl", &A::iOSMoreGamesUrl);
  c.field("iOSPrivacyPolicyUrl", &A::iOSPrivacyPolicyUrl);
  c.field("iOSCrossPromoUrl", &A::iOSCrossPromoUrl);
  c.field("androidRateUsUrl", &A::androidRateUsUrl);
  c.field("androidMoreGamesUrl", &A::androidMoreGamesUrl);
  c.field("androidPrivacyPolicyUrl", &A::androidPrivacyPolicyUrl);
  c.field("androidCrossPromoUrl", &A::androidCrossPromoUrl);
}
PF_REGISTER(AdSettings)

bool noAdsNow() {
  // Outside a replay the answer is false and nothing is logged; during one, each refused request
  // leaves its own log line. Loading and hiding ads do not ask here.
  if (!pf::Prefs::viewing()) return false;
  pf::Log::info("No ad during a replay");
  return true;
}
