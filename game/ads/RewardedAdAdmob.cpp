/*
 * Connects a click to a rewarded video and the network's reward to a payment. onStart() hooks the
 * button and loads the ad, and ShowRewardedAd() arms the payout and shows it. The reward event
 * then ends in claim(), either through HandleUserEarnedReward() or, with the button gone, in the
 * event's own closure. Both routes share one payout object, so whichever runs first takes the
 * payment. The other event handlers only log.
 */
#include "game/ads/RewardedAdAdmob.h"

#include <charconv>

#include "game/ads/AdSettings.h"
#include "platform/ads/ads_system.h"
#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"
#include "platform/store/prefs.h"

using namespace pf::ads;

std::string rewardAmountText(double amount) {
  char buf[64];
  // to_chars writes the shortest text that reads back as the same double and adds no terminator,
  // so the string ends at r.ptr; 64 bytes hold any double in this form.
  auto r = std::to_chars(buf, buf + sizeof buf, amount);
  return std::string(buf, r.ptr);
}

namespace {
std::string rewardLine(const Reward& r) {
  return "HandleRewardedAdRewarded event received for " + rewardAmountText(r.amount) + " " + r.type;
}
}  // namespace

void RewardedAdAdmob::onStart() {
  button = get<pf::Button>();
  pf::Ref<RewardedAdAdmob> self = this;
  if (button)
    button->onClick.addListener(
        [self] {
          if (self) self->ShowRewardedAd();
        },
        this, "ShowRewardedAd");
  CreateAndLoadRewardedAd();
}

void RewardedAdAdmob::CreateAndLoadRewardedAd() {
  AdSettings* s = AdSettings::Instance();
  std::string unit = s->testMode ? s->admobTestRewardedVideoId : s->admobAndroidRewardedVideoId;
  AdsSystem* ads = adsSystem();
  if (!ads) return;
  rewardedAd = RewardedAd::create(ads->unitSdk(), unit);
  // Each event is raised on the network's thread and handled on the main thread, if this button
  // still exists then (the reward is paid even if it does not).
  Sim* sim = &ads->sim();
  pf::Ref<RewardedAdAdmob> self = this;
  // Wraps a handler so that it runs on the main thread, where self is looked up again; if the
  // button was destroyed in between, the event does nothing.
  auto later = [sim, self](auto fn) {
    sim->toMain([self, fn] {
      if (RewardedAdAdmob* b = self.get()) fn(*b);
    });
  };
  RewardedAd& ad = *rewardedAd;
  ad.OnAdLoaded.subscribe(
      [later] { later([](RewardedAdAdmob& b) { b.HandleRewardedAdLoaded(); }); });
  ad.OnAdFailedToLoad.subscribe([later](const AdErrorArgs& a) {
    later([a](RewardedAdAdmob& b) { b.HandleRewardedAdFailedToLoad(a); });
  });
  ad.OnAdOpening.subscribe(
      [later] { later([](RewardedAdAdmob& b) { b.HandleRewardedAdOpening(); }); });
  ad.OnAdFailedToShow.subscribe([later](const AdErrorArgs& a) {
    later([a](RewardedAdAdmob& b) { b.HandleRewardedAdFailedToShow(a); });
  });
  // The closure holds its own share of the payout because payout_ goes away with the button. The
  // reward is captured by value below, since the event's reference need not last until the main
  // thread gets to it.
  std::shared_ptr<RewardPayout> payout = payout_;
  ad.OnUserEarnedReward.subscribe([sim, self, payout](const Reward& r) {
    sim->toMain([self, payout, r] {
      if (RewardedAdAdmob* b = self.get()) {
        b->HandleUserEarnedReward(r);
      } else if (payout->claim()) {
        pf::Log::info(rewardLine(r));
        payout->payOrphaned("a rewarded video");
      }
    });
  });
  ad.OnAdClosed.subscribe(
      [later] { later([](RewardedAdAdmob& b) { b.HandleRewardedAdClosed(); }); });
  // Loading starts last, so that no result can come before its handler is subscribed.
  rewardedAd->loadAd(CreateAdRequest());
}

AdRequest RewardedAdAdmob::CreateAdRequest() const { return AdRequest::Builder().build(); }

void RewardedAdAdmob::ShowRewardedAd() {
  if (noAdsNow()) return;
  if (rewardedAd && rewardedAd->isLoaded()) {
    // Armed before show(), since a reward that found the payout unarmed would pay nothing. Arming
    // again replaces the calls kept for an earlier showing.
    payout_->arm(onComplete);
    rewardedAd->show();
  } else {
    pf::Log::info("Rewarded ad is not ready yet");
  }
}

void RewardedAdAdmob::HandleRewardedAdLoaded() {
  pf::Log::info("HandleRewardedAdLoaded event received");
}
void RewardedAdAdmob::HandleRewardedAdFailedToLoad(const AdErrorArgs& args) {
  pf::Log::info("HandleRewardedAdFailedToLoad event received with message: " + args.message);
}
void RewardedAdAdmob::HandleRewardedAdOpening() {
  pf::Log::info("HandleRewardedAdOpening event received");
}
void RewardedAdAdmob::HandleRewardedAdFailedToShow(const AdErrorArgs& args) {
  pf::Log::info("HandleRewardedAdFailedToShow event received with message: " + args.message);
}
void RewardedAdAdmob::HandleUserEarnedReward(const Reward& reward) {
  pf::Log::info(rewardLine(reward));
  // Once per shown video, whatever the network sends.
  if (payout_->claim()) onComplete.fire();
}
void RewardedAdAdmob::HandleRewardedAdClosed() {
  pf::Log::info("HandleRewardedAdClosed event received");
}

void RewardedAdAdmob::describe(pf::ClassBuilder<RewardedAdAdmob>& c) {
  c.field("onComplete", &RewardedAdAdmob::onComplete);
  c.op("ShowRewardedAd", &RewardedAdAdmob::ShowRewardedAd);
  c.op("CreateAndLoadRewardedAd", &RewardedAdAdmob::CreateAndLoadRewardedAd);
}
PF_REGISTER(RewardedAdAdmob)
