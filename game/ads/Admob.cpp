/*
 * Keeps an interstitial in stock and puts up a banner on request. Startup picks one set of
 * identifiers and requests the first interstitial; its close or load failure leads back to
 * RequestInterstitial, which replaces the object and subscribes anew. Network events cross to the
 * main thread before they touch the facade, and showing is refused during a replay.
 */
#include "game/ads/Admob.h"

#include "game/ads/AdSettings.h"
#include "platform/ads/ads_system.h"
#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"
#include "platform/store/prefs.h"

using namespace pf::ads;

void Admob::onStart() {
  pf::Engine::current().markPersistent(&object());
  AdSettings* s = AdSettings::Instance();
  // The identifiers are copied once here, so changing testMode later does not alter a facade that
  // has already started.
  if (s->testMode) {
    appId = s->admobTestAppId;
    bannerId = s->admobTestBannerId;
    interstitialId = s->admobTestInterstitialId;
    rewardedVideoId = s->admobTestRewardedVideoId;
  } else {
    appId = s->admobAndroidAppId;
    bannerId = s->admobAndroidBannerId;
    interstitialId = s->admobAndroidInterstitialId;
    rewardedVideoId = s->admobAndroidRewardedVideoId;
  }
  AdsSystem* ads = adsSystem();
  if (!ads) return;  // a run without ad networks
  ads->unitSdk().setPauseOnBackground(true);
  ads->unitSdk().initialize(appId);  // not waited for
  // With an empty identifier there is no request at start, and ShowInterstitial finds nothing to
  // show.
  if (!interstitialId.empty()) RequestInterstitial();
}

void Admob::RequestInterstitial() {
  AdsSystem* ads = adsSystem();
  if (!ads) return;
  if (interstitialAd) interstitialAd->destroy();
  interstitialAd = InterstitialAd::create(ads->unitSdk(), interstitialId);
  // Raised on the network's thread: hand over to the main thread, where this facade may be gone.
  Sim* sim = &ads->sim();
  pf::Ref<Admob> self = this;
  // Held weakly because the interstitial keeps these handlers: a shared pointer in them would make
  // it own itself and never be freed.
  std::weak_ptr<InterstitialAd> sender = interstitialAd;
  // Both handlers are attached before loadAd, so that an early answer is not missed.
  interstitialAd->OnAdFailedToLoad.subscribe([sim, self, sender](const AdErrorArgs& args) {
    sim->toMain([self, sender, args] {
      if (Admob* a = self.get())
        if (auto s = sender.lock()) a->HandleInterstitialFailedToLoad(s.get(), args);
    });
  });
  interstitialAd->OnAdClosed.subscribe([sim, self, sender] {
    // The references are resolved inside the queued call, since the facade or the interstitial may
    // go away between the event and its turn on the main thread.
    sim->toMain([self, sender] {
      if (Admob* a = self.get())
        if (auto s = sender.lock()) a->HandleInterstitialClosed(s.get());
    });
  });
  interstitialAd->loadAd(CreateAdRequest());
}

AdRequest Admob::CreateAdRequest() const { return AdRequest::Builder().build(); }

void Admob::ShowInterstitial() {
  if (noAdsNow()) return;
  // An interstitial that is still loading is left alone: this call shows nothing and is not
  // repeated later.
  if (interstitialAd && interstitialAd->isLoaded()) interstitialAd->show();
}

void Admob::HandleInterstitialFailedToLoad(InterstitialAd* sender, const AdErrorArgs&) {
  // An answer for an interstitial that was replaced meanwhile must not replace the new one.
  if (sender != interstitialAd.get()) return;
  RequestInterstitial();
}

void Admob::HandleInterstitialClosed(InterstitialAd* sender) {
  if (sender != interstitialAd.get()) return;
  RequestInterstitial();
}

void Admob::ShowBanner(int adPosition) {
  if (noAdsNow()) return;
  AdsSystem* ads = adsSystem();
  if (!ads) return;
  if (bannerView) bannerView->destroy();
  // The cast below needs a value from 0 to 6; anything else, such as 7 or -1, becomes 1, the
  // bottom.
  if (adPosition < 0 || adPosition > 6) adPosition = 1;
  bannerView =
      BannerView::create(ads->unitSdk(), bannerId, AdSize::banner(), AdPosition(adPosition));
  bannerView->loadAd(CreateAdRequest());
}

void Admob::HideBanner() {
  // The banner is destroyed rather than kept hidden, so the next ShowBanner creates and loads a
  // new one.
  if (bannerView) bannerView->destroy();
  bannerView.reset();
}

void Admob::onDestroy() {
  if (instance.get() == this) instance.reset();
  if (interstitialAd) interstitialAd->destroy();
  if (bannerView) bannerView->destroy();
}

void Admob::describe(pf::ClassBuilder<Admob>& c) {
  c.field("appId", &Admob::appId);
  c.field("bannerId", &Admob::bannerId);
  c.field("interstitialId", &Admob::interstitialId);
  c.field("rewardedVideoId", &Admob::rewardedVideoId);
  c.op("RequestInterstitial", &Admob::RequestInterstitial);
  c.op("ShowInterstitial", &Admob::ShowInterstitial);
  c.op("ShowBanner", &Admob::ShowBanner);
  c.op("HideBanner", &Admob::HideBanner);
}
PF_REGISTER(Admob)
