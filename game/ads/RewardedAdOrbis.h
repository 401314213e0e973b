// A button that plays the second network's "rewardedVideo" placement and fires onComplete when
// the show completes, whatever the completion state (a skipped video pays too). It loads the
// placement once when it starts; a failed load or show is ignored.
//
// Callbacks reach it on the main thread. A completion after the button's scene was unloaded is
// still paid once (RewardPayout.h).
#pragma once

#include <memory>
#include <string>

#include "game/ads/RewardPayout.h"
#include "platform/ads/placement_sdk.h"
#include "platform/engine/engine.h"
#include "platform/engine/events.h"
#include "platform/ui/controls.h"

class RewardedAdOrbis : public pf::Behaviour,
                        public pf::ads::LoadListener,
                        public pf::ads::ShowListener {
 public:
  static constexpr const char* REWARDED_VIDEO_PLACEMENT = "rewardedVideo";
  pf::BoundEvent onComplete;
  pf::Ref<pf::Button> button;

  void ShowAd();
  void ShowButton();

  void OnAdLoaded(const std::string&) override {}
  void OnAdFailedToLoad(const std::string&, pf::ads::LoadError, const std::string&) override {}
  void OnShowFailure(const std::string&, pf::ads::ShowError, const std::string&) override {}
  void OnShowStart(const std::string&) override {}
  void OnShowClick(const std::string&) override {}
  void OnShowComplete(const std::string& placement, pf::ads::CompletionState state) override;

  void onStart() override;
  static void describe(pf::ClassBuilder<RewardedAdOrbis>& c);

 private:
  std::shared_ptr<RewardPayout> payout_ = std::make_shared<RewardPayout>();
  std::shared_ptr<void> relay_;
};
