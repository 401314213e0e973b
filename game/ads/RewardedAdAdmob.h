// A button that plays one of the first network's rewarded videos and fires onComplete when the
// network reports the reward. It loads one video when it starts; nothing loads another.
//
// The network's events reach the handlers on the main thread. A reward that arrives after the
// button's scene was unloaded is still paid once (RewardPayout.h).
#pragma once

#include <memory>

#include "game/ads/RewardPayout.h"
#include "platform/ads/unit_sdk.h"
#include "platform/engine/engine.h"
#include "platform/engine/events.h"
#include "platform/ui/controls.h"

class RewardedAdAdmob : public pf::Behaviour {
 public:
  pf::BoundEvent onComplete;
  pf::Ref<pf::Button> button;
  std::shared_ptr<pf::ads::RewardedAd> rewardedAd;

  void CreateAndLoadRewardedAd();
  pf::ads::AdRequest CreateAdRequest() const;
  void ShowRewardedAd();
  void HandleRewardedAdLoaded();
  void HandleRewardedAdFailedToLoad(const pf::ads::AdErrorArgs& args);
  void HandleRewardedAdOpening();
  void HandleRewardedAdFailedToShow(const pf::ads::AdErrorArgs& args);
  void HandleUserEarnedReward(const pf::ads::Reward& reward);
  void HandleRewardedAdClosed();

  void onStart() override;
  static void describe(pf::ClassBuilder<RewardedAdAdmob>& c);

 private:
  std::shared_ptr<RewardPayout> payout_ = std::make_shared<RewardPayout>();
};

// The reward's amount as a decimal number: 10 -> "10", 2.5 -> "2.5".
std::string rewardAmountText(double amount);
