/*
 * Passes load and show requests to the placement network and reports its answers as text. Startup
 * builds one relay that serves as listener for initializing, loading and showing; the callbacks it
 * brings to the main thread all end in DebugLog. The subscriber list is shared by the whole
 * program and guarded by its own mutex, apart from any facade object.
 */
#include "game/ads/OrbisAds.h"

#include <mutex>
#include <vector>

#include "game/ads/AdSettings.h"
#include "game/ads/MainThreadRelay.h"
#include "platform/ads/ads_system.h"
#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"
#include "platform/store/prefs.h"

using namespace pf::ads;

namespace {
// Pairs each subscriber with the number that removes it. Numbers start at 1 and are not reused
// after a removal.
struct Subscribers {
  std::mutex m;
  std::vector<std::pair<int, OrbisAds::DebugEvent>> list;
  int next = 1;
};
// Created on first use, so subscribing works even during static initialization.
Subscribers& subscribers() {
  static Subscribers s;
  return s;
}
std::string str(std::string_view v) { return std::string(v); }
}  // namespace

int OrbisAds::AddOnDebugLog(DebugEvent fn) {
  auto& s = subscribers();
  std::lock_guard lock(s.m);
  s.list.push_back({s.next, std::move(fn)});
  // The old value is returned and the counter raised while the lock is still held, so two threads
  // cannot get the same number: the first caller gets 1 and leaves 2.
  return s.next++;
}

void OrbisAds::RemoveOnDebugLog(int id) {
  auto& s = subscribers();
  std::lock_guard lock(s.m);
  // An unknown or already removed number matches nothing and changes nothing.
  std::erase_if(s.list, [id](auto& e) { return e.first == id; });
}

void OrbisAds::DebugLog(const std::string& msg) {
  std::vector<std::pair<int, DebugEvent>> snapshot;
  {
    auto& s = subscribers();
    std::lock_guard lock(s.m);
    snapshot = s.list;
  }
  // Called without the lock, so a subscriber may add or remove subscribers without blocking on the
  // mutex. One removed after the snapshot can still receive this line.
  for (auto& [id, fn] : snapshot)
    if (fn) fn(msg);
  pf::Log::info(msg);
}

PlacementSdk* OrbisAds::sdk() {
  AdsSystem* ads = adsSystem();
  return ads ? &ads->placementSdk() : nullptr;
}

template <class L>
std::shared_ptr<L> OrbisAds::listener() {
  // A void pointer must first go back to the exact type it was stored as. The conversion to L on
  // return then adjusts the address to that base; casting straight from void to L would skip this
  // adjustment.
  return std::static_pointer_cast<MainThreadRelay<OrbisAds>>(relay_);
}

void OrbisAds::onStart() {
  pf::Engine::current().markPersistent(&object());
  gameId = AdSettings::Instance()->orbisAndroidAdId;
  AdsSystem* ads = adsSystem();
  if (!ads) return;
  // The relay refers to this object without owning it, so callbacks that arrive after its
  // destruction are dropped. It must exist before the calls below, which hand it over.
  relay_ = MainThreadRelay<OrbisAds>::make(ads->sim(), this);
  PlacementSdk& s = ads->placementSdk();
  s.initialize(gameId, AdSettings::Instance()->testMode, true, listener<InitializationListener>());
  s.load(VIDEO_PLACEMENT, listener<LoadListener>());
  s.load(REWARDED_VIDEO_PLACEMENT, listener<LoadListener>());
}

void OrbisAds::ShowInterstitial() {
  if (noAdsNow()) return;
  // Without ad networks, or before onStart has made the relay, this does nothing.
  if (auto* s = sdk(); s && relay_) s->show(VIDEO_PLACEMENT, listener<ShowListener>());
}

void OrbisAds::ShowRewardedAd() {
  if (noAdsNow()) return;
  if (auto* s = sdk(); s && relay_) s->show(REWARDED_VIDEO_PLACEMENT, listener<ShowListener>());
}

void OrbisAds::ShowBanner() {
  if (noAdsNow()) return;
  if (auto* s = sdk()) {
    s->setBannerPosition(BannerPosition::TopCenter);
    s->showBanner(BANNER_PLACEMENT);
  }
}

void OrbisAds::HideBanner() {
  // No replay check here: a banner already up can be taken down at any time.
  if (auto* s = sdk()) s->hideBanner(false);
}

void OrbisAds::OnInitializationComplete() { DebugLog("Init Success"); }
void OrbisAds::OnInitializationFailed(InitError error, const std::string& message) {
  DebugLog("Init Failed: [" + str(nameOf(error)) + "]: " + message);
}
void OrbisAds::OnAdLoaded(const std::string& placement) { DebugLog("Load Success: " + placement); }
void OrbisAds::OnAdFailedToLoad(const std::string& placement, LoadError error,
                                const std::string& message) {
  DebugLog("Load Failed: [" + str(nameOf(error)) + ":" + placement + "] " + message);
}
void OrbisAds::OnShowFailure(const std::string&, ShowError error, const std::string& message) {
  DebugLog("OnOrbisAdsShowFailure: [" + str(nameOf(error)) + "]: " + message);
}
void OrbisAds::OnShowStart(const std::string& placement) {
  DebugLog("OnOrbisAdsShowStart: " + placement);
}
void OrbisAds::OnShowClick(const std::string& placement) {
  DebugLog("OnOrbisAdsShowClick: " + placement);
}
void OrbisAds::OnShowComplete(const std::string& placement, CompletionState state) {
  DebugLog("OnOrbisAdsShowComplete: [" + str(nameOf(state)) + "]: " + placement);
}

void OrbisAds::onDestroy() {
  if (instance.get() == this) instance.reset();
}

void OrbisAds::describe(pf::ClassBuilder<OrbisAds>& c) {
  c.field("gameId", &OrbisAds::gameId);
  c.op("ShowInterstitial", &OrbisAds::ShowInterstitial);
  c.op("ShowRewardedAd", &OrbisAds::ShowRewardedAd);
  c.op("ShowBanner", &OrbisAds::ShowBanner);
  c.op("HideBanner", &OrbisAds::HideBanner);
}
PF_REGISTER(OrbisAds)
