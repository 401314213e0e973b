/*
 * Loads one placement at start, shows it on a click and pays when the network reports completion.
 * One relay, made in onStart(), serves both load and show, so ShowAd() does nothing until it
 * exists. A completion goes to OnShowComplete() or, once the button is gone, to
 * showCompleteWhenGone; both claim from the same payout, so one showing cannot pay twice.
 */
#include "game/ads/RewardedAdOrbis.h"

#include "game/ads/MainThreadRelay.h"
#include "platform/ads/ads_system.h"
#include "platform/engine/registry_fields.h"

using namespace pf::ads;

void RewardedAdOrbis::onStart() {
  button = get<pf::Button>();
  pf::Ref<RewardedAdOrbis> self = this;
  if (button)
    button->onClick.addListener(
        [self] {
          if (self) self->ShowAd();
        },
        this, "ShowAd");
  AdsSystem* ads = adsSystem();
  if (!ads) return;
  auto relay = MainThreadRelay<RewardedAdOrbis>::make(ads->sim(), this);
  // Captures the shared payout and not this, because it runs when the button no longer exists.
  relay->showCompleteWhenGone = [payout = payout_](const std::string& placement, CompletionState) {
    if (placement == REWARDED_VIDEO_PLACEMENT && payout->claim())
      payout->payOrphaned("a rewarded video");
  };
  relay_ = relay;
  ads->placementSdk().load(REWARDED_VIDEO_PLACEMENT, relay);
}

void RewardedAdOrbis::ShowAd() {
  AdsSystem* ads = adsSystem();
  if (!ads || !relay_) return;
  payout_->arm(onComplete);
  // relay_ hides its type as void; the cast is valid because onStart() stores nothing else there.
  ads->placementSdk().show(REWARDED_VIDEO_PLACEMENT,
                           std::static_pointer_cast<MainThreadRelay<RewardedAdOrbis>>(relay_));
}

void RewardedAdOrbis::ShowButton() {
  if (button) button->object().setActive(true);
}

void RewardedAdOrbis::OnShowComplete(const std::string& placement, CompletionState) {
  // Only our own placement's completion pays; any completion state does.
  if (placement != REWARDED_VIDEO_PLACEMENT) return;
  if (payout_->claim()) onComplete.fire();
}

void RewardedAdOrbis::describe(pf::ClassBuilder<RewardedAdOrbis>& c) {
  c.field("onComplete", &RewardedAdOrbis::onComplete);
  c.op("ShowAd", &RewardedAdOrbis::ShowAd);
  c.op("ShowButton", &RewardedAdOrbis::ShowButton);
}
PF_REGISTER(RewardedAdOrbis)
