// The game's ad behaviours over the simulated networks: what they log, what they ask the networks
// for, and what rewards they pay. Rows are SDK behaviours; each row states its expected lines.
#include <gmock/gmock.h>

#include <atomic>
#include <thread>

#include "game/ads/AdSettings.h"
#include "game/ads/Admob.h"
#include "game/ads/OrbisAds.h"
#include "game/ads/RewardedAdAdmob.h"
#include "game/ads/RewardedAdOrbis.h"
#include "game/ads/ShowIntersitialOnButton.h"
#include "ads_fixture.h"

using namespace pf::ads;

namespace {
const char* kLoaded = "HandleRewardedAdLoaded event received";
const char* kOpening = "HandleRewardedAdOpening event received";
const char* kClosed = "HandleRewardedAdClosed event received";
const char* kNotReady = "Rewarded ad is not ready yet";
}  // namespace

// ------------------------------------------------------------------------------ first network
TEST_F(AdsFixture, FacadeTakesTestIdentifiersFromMadeUpSettingsAndAndroidOnesOtherwise) {
  for (bool authoredProduction : {false, true}) {
    boot();
    openScene("Menu", [&](pf::Scene& s, pf::SceneObject*, pf::SceneObject*) {
      if (authoredProduction)
        s.createRoot("Settings")->addBehaviour<AdSettings>()->testMode = false;
      s.createRoot("Admob")->addBehaviour<Admob>();
    });
    frames(2);
    AdSettings* s = AdSettings::Instance();
    Admob* a = Admob::Instance();
    if (!authoredProduction) {
      EXPECT_EQ(s->object().name(), "Ads");  // made by the accessor, test mode on
      EXPECT_TRUE(s->testMode);
      EXPECT_EQ(a->appId, s->admobTestAppId);
      EXPECT_EQ(a->interstitialId, s->admobTestInterstitialId);
      EXPECT_EQ(a->rewardedVideoId, s->admobTestRewardedVideoId);
    } else {
      EXPECT_EQ(a->appId, s->admobAndroidAppId);
      EXPECT_EQ(a->bannerId, s->admobAndroidBannerId);
      EXPECT_EQ(a->interstitialId, s->admobAndroidInterstitialId);
    }
    EXPECT_EQ(ads->unitSdk().appId(), a->appId);
    EXPECT_TRUE(ads->unitSdk().pauseOnBackground());
    EXPECT_TRUE(a->object().persistent());
    EXPECT_TRUE(s->object().persistent());
  }
}

// The interstitial cycle: requested at start, untouched by a show while it loads, shown once
// loaded, and replaced by a fresh request as soon as it is closed.
TEST_F(AdsFixture, InterstitialIsRequestedAgainAfterEveryCloseAndFailure) {
  boot();
  openScene("Menu", [](pf::Scene& s, pf::SceneObject*, pf::SceneObject* canvas) {
    s.createRoot("Admob")->addBehaviour<Admob>();
    pf::SceneObject* b = canvas->createChild("Garage");
    b->addBehaviour<pf::RectTransform>();
    b->addBehaviour<pf::Button>();
    b->addBehaviour<ShowIntersitialOnButton>();
  });
  frames(2);
  Admob* a = Admob::Instance();
  auto first = a->interstitialAd;
  ASSERT_TRUE(first);
  EXPECT_EQ(ads->sim().loadRequests, 1);
  a->ShowInterstitial();  // still loading
  EXPECT_EQ(ads->sim().showRequests, 0);
  EXPECT_EQ(a->interstitialAd, first);
  seconds(1.1);
  ASSERT_TRUE(first->isLoaded());
  ASSERT_TRUE(engine->scriptClick("/Canvas/Garage"));  // the button shows it, once
  frames(1);
  EXPECT_EQ(ads->sim().showRequests, 1);
  EXPECT_TRUE(ads->screen().showing());
  ASSERT_TRUE(engine->scriptClick("/Canvas/Garage"));  // showing: no longer loaded, nothing
  EXPECT_EQ(ads->sim().showRequests, 1);
  seconds(6);  // the simulated viewer closes it after the countdown
  EXPECT_FALSE(ads->screen().showing());
  EXPECT_NE(a->interstitialAd, first);
  EXPECT_TRUE(first->destroyed());
  EXPECT_EQ(ads->sim().loadRequests, 2);
  seconds(1.1);
  EXPECT_TRUE(a->interstitialAd->isLoaded());  // ready before the game asks again

  // With nothing to fill, every failed load is followed by the next request at once.
  SimConfig dry;
  dry.fillRate = 0;
  boot(dry);
  openScene("Menu", [](pf::Scene& s, pf::SceneObject*, pf::SceneObject*) {
    s.createRoot("Admob")->addBehaviour<Admob>();
  });
  seconds(3.5);
  EXPECT_EQ(ads->sim().loadRequests, 4);  // the first one and three retries, one per load delay
  Admob::Instance()->ShowInterstitial();
  EXPECT_EQ(ads->sim().showRequests, 0);
}

TEST_F(AdsFixture, SecondBannerReplacesTheFirstAndHidingWithoutOneIsHarmless) {
  boot();
  openScene("Menu", [](pf::Scene& s, pf::SceneObject*, pf::SceneObject*) {
    s.createRoot("Admob")->addBehaviour<Admob>();
  });
  frames(2);
  Admob* a = Admob::Instance();
  a->HideBanner();
  a->ShowBanner(1);
  seconds(1.1);
  auto first = a->bannerView;
  EXPECT_EQ(ads->screen().bannerCount(), 1);
  a->ShowBanner(0);
  EXPECT_TRUE(first->destroyed());
  EXPECT_EQ(ads->screen().bannerCount(), 0);  // gone before the second is made
  seconds(1.1);
  EXPECT_EQ(ads->screen().bannerCount(), 1);
  EXPECT_EQ(a->bannerView->position(), AdPosition::Top);
  a->HideBanner();
  EXPECT_EQ(ads->screen().bannerCount(), 0);
}

// Rewarded videos of the first network: each row is what the network does, the lines the button
// logs and what the wallet gets. A second click after the video was used never pays.
TEST_F(AdsFixture, FirstNetworkRewardedButton) {
  struct Row {
    const char* name;
    SimConfig cfg;
    double clickAt;
    std::vector<std::string> lines;
    int paid;
  };
  SimConfig normal, skips, showFails, noFill, gems;
  skips.skip = 1;
  showFails.showFailure = 1;
  noFill.fillRate = 0;
  gems.rewardType = "gems";
  gems.rewardAmount = 2.5;
  const std::string reward10 = "HandleRewardedAdRewarded event received for 10 coins";
  const Row rows[] = {
      {"not loaded yet", normal, 0.3, {kNotReady}, 0},
      {"watched", normal, 1.3, {kLoaded, kOpening, reward10, kClosed}, 10},
      {"closed early", skips, 1.3, {kLoaded, kOpening, kClosed}, 0},
      {"show fails",
       showFails,
       1.3,
       {kLoaded,
        "HandleRewardedAdFailedToShow event received with message: The ad could not be shown"},
       0},
      {"no fill",
       noFill,
       1.3,
       {"HandleRewardedAdFailedToLoad event received with message: No fill", kNotReady},
       0},
      {"other reward",
       gems,
       1.3,
       {kLoaded, "HandleRewardedAdRewarded event received for 2.5 gems", kClosed},
       10},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    boot(r.cfg);
    openScene("Results", [](pf::Scene&, pf::SceneObject* w, pf::SceneObject* c) {
      rewardButton<RewardedAdAdmob>(c, w, "Video", 10);
    });
    seconds(r.clickAt);
    ASSERT_TRUE(engine->scriptClick("/Canvas/Video"));
    seconds(7);
    EXPECT_TRUE(inOrder(r.lines));
    EXPECT_EQ(walletCash(), r.paid);
    if (r.paid == 0) EXPECT_EQ(pf::Log::count(reward10), 0);
    if (r.clickAt < 1) continue;  // it has loaded by now: a click would show it
    int notReady = pf::Log::count(kNotReady);
    ASSERT_TRUE(engine->scriptClick("/Canvas/Video"));  // the video is used: nothing new loads
    seconds(7);
    EXPECT_EQ(walletCash(), r.paid);
    EXPECT_EQ(pf::Log::count(kNotReady), notReady + 1);
    EXPECT_EQ(ads->sim().loadRequests, 1);
  }
}

// ----------------------------------------------------------------------------- second network
TEST_F(AdsFixture, SecondNetworkFacadeLogsEveryCallbackInItsFormat) {
  boot();
  openScene("Menu", [](pf::Scene& s, pf::SceneObject*, pf::SceneObject*) {
    s.createRoot("Orbis Ads")->addBehaviour<OrbisAds>();
  });
  seconds(1.5);
  EXPECT_TRUE(inOrder(
      {"Init Success", "Load Success: Interstitial_Android", "Load Success: Rewarded_Android"}));
  OrbisAds* o = OrbisAds::Instance();
  EXPECT_EQ(o->gameId, AdSettings::Instance()->orbisAndroidAdId);
  EXPECT_TRUE(ads->placementSdk().testMode());
  o->ShowInterstitial();
  seconds(0.2);
  ads->screen().click();
  seconds(6);
  o->ShowInterstitial();  // loaded once per run: the second show fails
  seconds(0.2);
  EXPECT_TRUE(inOrder(
      {"OnOrbisAdsShowStart: Interstitial_Android", "OnOrbisAdsShowClick: Interstitial_Android",
       "OnOrbisAdsShowComplete: [Completed]: Interstitial_Android",
       "OnOrbisAdsShowFailure: [NotReady]: Placement Interstitial_Android is not ready"}));
  o->HideBanner();  // before any banner: handed to the network as it is
  EXPECT_EQ(ads->placementSdk().bannerHideCalls(), 1);
  o->ShowBanner();
  EXPECT_EQ(ads->placementSdk().bannerPosition(), BannerPosition::TopCenter);
  seconds(1.1);
  EXPECT_EQ(ads->screen().bannerCount(), 1);
  o->HideBanner();
  EXPECT_EQ(ads->screen().bannerCount(), 0);

  SimConfig failing;
  failing.fillRate = 0;
  failing.initFailure = true;
  boot(failing);
  openScene("Menu", [](pf::Scene& s, pf::SceneObject*, pf::SceneObject*) {
    s.createRoot("Orbis Ads")->addBehaviour<OrbisAds>();
  });
  seconds(1.5);
  EXPECT_TRUE(inOrder({"Init Failed: [InternalError]: Initialization failed",
                       "Load Failed: [NotInitialized:Interstitial_Android] The ad network is not "
                       "initialized"}));
  boot([] {
    SimConfig c;
    c.fillRate = 0;
    return c;
  }());
  openScene("Menu", [](pf::Scene& s, pf::SceneObject*, pf::SceneObject*) {
    s.createRoot("Orbis Ads")->addBehaviour<OrbisAds>();
  });
  seconds(1.5);
  EXPECT_TRUE(inOrder({"Load Failed: [NoFill:Interstitial_Android] No fill for this placement"}));
  EXPECT_EQ(ads->sim().loadRequests, 2);  // no retries
}

// Callbacks come from the worker thread; the facade's lines reach subscribers on the main thread,
// before the log, while other threads add and remove subscribers.
TEST_F(AdsFixture, DebugLinesReachSubscribersOnTheMainThreadFirst) {
  boot();
  auto mainId = std::this_thread::get_id();
  std::vector<std::string> seen;
  bool allOnMain = true, beforeLog = true;
  int id = OrbisAds::AddOnDebugLog([&](const std::string& msg) {
    seen.push_back(msg);
    allOnMain = allOnMain && std::this_thread::get_id() == mainId;
    beforeLog = beforeLog && !pf::Log::contains(msg);
  });
  std::atomic<bool> stop{false};
  std::thread churn([&] {
    while (!stop) OrbisAds::RemoveOnDebugLog(OrbisAds::AddOnDebugLog([](const std::string&) {}));
  });
  std::atomic<int> rawOnWorker{0};
  openScene("Menu", [](pf::Scene& s, pf::SceneObject*, pf::SceneObject*) {
    s.createRoot("Orbis Ads")->addBehaviour<OrbisAds>();
  });
  auto probe = InterstitialAd::create(ads->unitSdk(), "sim-pub-1/2");
  probe->OnAdLoaded.subscribe([&] { rawOnWorker += std::this_thread::get_id() != mainId; });
  probe->loadAd({});
  seconds(1.5);
  stop = true;
  churn.join();
  OrbisAds::RemoveOnDebugLog(id);
  EXPECT_EQ(seen, (std::vector<std::string>{"Init Success", "Load Success: Interstitial_Android",
                                            "Load Success: Rewarded_Android"}));
  EXPECT_TRUE(allOnMain);
  EXPECT_TRUE(beforeLog);
  EXPECT_EQ(rawOnWorker, 1);  // the network itself raises on its own thread
}

// Rewarded videos of the second network pay on every completion, skipped ones too; nothing
// without the facade's initialization or when the show fails.
TEST_F(AdsFixture, SecondNetworkRewardedButton) {
  struct Row {
    const char* name;
    SimConfig cfg;
    bool facade;
    int paid;
  };
  SimConfig normal, skips, showFails;
  skips.skip = 1;
  showFails.showFailure = 1;
  const Row rows[] = {{"completed", normal, true, 10},
                      {"skipped", skips, true, 10},
                      {"network not initialized", normal, false, 0},
                      {"show fails", showFails, true, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    boot(r.cfg);
    openScene("Store", [&](pf::Scene& s, pf::SceneObject* w, pf::SceneObject* c) {
      if (r.facade) s.createRoot("Orbis Ads")->addBehaviour<OrbisAds>();
      pf::SceneObject* later = c->createChild("Later");
      later->setActive(false);  // starts once the facade has initialized
      rewardButton<RewardedAdOrbis>(later, w, "Video", 10);
    });
    seconds(0.5);
    engine->find("/Canvas/Later")->setActive(true);
    seconds(1.5);
    ASSERT_TRUE(engine->scriptClick("/Canvas/Later/Video"));
    seconds(7);
    EXPECT_EQ(walletCash(), r.paid);
    ASSERT_TRUE(engine->scriptClick("/Canvas/Later/Video"));  // used: the network refuses
    seconds(7);
    EXPECT_EQ(walletCash(), r.paid);
  }
  // Only "rewardedVideo" completions pay.
  boot();
  RewardedAdOrbis* b = nullptr;
  openScene("Store", [&](pf::Scene&, pf::SceneObject* w, pf::SceneObject* c) {
    b = rewardButton<RewardedAdOrbis>(c, w, "Video", 10);
  });
  frames(2);
  b->ShowAd();
  b->OnShowComplete("Rewarded_Android", CompletionState::Completed);
  EXPECT_EQ(walletCash(), 0);
  b->OnShowComplete("rewardedVideo", CompletionState::Skipped);
  b->OnShowComplete("rewardedVideo", CompletionState::Completed);
  EXPECT_EQ(walletCash(), 10);  // once per shown video
}

// A reward that arrives after the button's scene was unloaded is paid once, into the wallet of
// the scene loaded now.
TEST_F(AdsFixture, RewardArrivingAfterASceneLoadIsPaidOnce) {
  for (bool second : {false, true}) {
    SCOPED_TRACE(second ? "second network" : "first network");
    SimConfig cfg;
    cfg.callbackDelay = 0.5f;  // the network answers slowly
    boot(cfg);
    engine->registerScene(
        "Next", {"", [](pf::Scene& s) { s.createRoot("Wallet")->addBehaviour<Wallet>(); }});
    openScene("Results", [&](pf::Scene& s, pf::SceneObject* w, pf::SceneObject* c) {
      if (second) {
        s.createRoot("Orbis Ads")->addBehaviour<OrbisAds>();
        pf::SceneObject* later = c->createChild("Later");
        later->setActive(false);
        rewardButton<RewardedAdOrbis>(later, w, "Video", 10);
      } else {
        rewardButton<RewardedAdAdmob>(c, w, "Video", 10);
      }
    });
    if (second) {
      seconds(1);
      engine->find("/Canvas/Later")->setActive(true);
    }
    seconds(2.5);
    ASSERT_TRUE(engine->scriptClick(second ? "/Canvas/Later/Video" : "/Canvas/Video"));
    // The viewer closes at 5.5 s; the reward's callback is 0.5 s behind. Leave in between.
    seconds(5.7);
    ASSERT_EQ(walletCash(), 0);
    engine->loadScene("Next");
    frames(1);
    ASSERT_EQ(engine->scene().name(), "Next");
    seconds(3);
    EXPECT_EQ(walletCash(), 10);
    if (!second)
      EXPECT_EQ(pf::Log::count("HandleRewardedAdRewarded event received for 10 coins"), 1);
  }
}
