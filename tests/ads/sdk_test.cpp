#include <sys/stat.h>
#include <unistd.h>
// The simulated networks' own machinery: the worker thread, the run's ad settings, the ad screen
// and where banners go.
#include <gmock/gmock.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include "game/ads/Admob.h"
#include "game/ads/OrbisAds.h"
#include "ads_fixture.h"

PF_REGISTER(Wallet)

using namespace pf::ads;

// Tasks run on the worker thread, by due time then queue order, once the clock reaches them;
// settle() waits for exactly those.
TEST(AdWorker, RunsDueTasksInOrderOnItsOwnThread) {
  Worker w;
  std::vector<int> ran;  // written by the worker only, read after settle()
  std::atomic<bool> offMain{true};
  auto main = std::this_thread::get_id();
  w.after(0.5, [&] { ran.push_back(2); });
  w.after(0.2, [&] { ran.push_back(1); });
  w.after(0.5, [&] {
    ran.push_back(3);
    offMain = offMain && std::this_thread::get_id() != main;
  });
  w.after(2.0, [&] { ran.push_back(4); });
  w.advance(0.4);
  w.settle();
  EXPECT_EQ(ran, (std::vector<int>{1}));
  w.advance(0.1);
  w.settle();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(offMain);
  EXPECT_EQ(w.pending(), 1u);  // the 2 s task is still queued; stop() drops it
}

TEST(AdSettingsFile, OptionsAndFilesApplyGoodKeysAndReportBadOnes) {
  struct Row {
    const char* option;
    bool ok;
  };
  const Row rows[] = {
      {"fillRate=0.25", true},   {"loadDelay=3", true},    {"skip=1", true},
      {"viewer=player", true},   {"async=true", true},     {"rewardType=gems", true},
      {"fillRate=1.5", false},   {"loadDelay=-1", false},  {"viewer=robot", false},
      {"seed=-3", false},        {"nosuchkey=1", false},   {"fillRate", false},
      {"rewardAmount=x", false}, {"initFailure=1", false},
  };
  for (const Row& r : rows) {
    SimConfig c;
    EXPECT_EQ(applyOption(c, r.option).empty(), r.ok) << r.option;
  }
  SimConfig c;
  for (const Row& r : rows) applyOption(c, r.option);
  EXPECT_FLOAT_EQ(c.fillRate, 0.25f);  // the bad 1.5 kept the good value
  EXPECT_FLOAT_EQ(c.loadDelay, 3);
  EXPECT_EQ(c.viewer, "player");
  EXPECT_EQ(c.async, 1);
  EXPECT_EQ(c.rewardType, "gems");

  auto errors =
      applySettings(c, nlohmann::json::parse(R"({"showFailure": 0.5, "adLength": "long"})"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], ::testing::HasSubstr("adLength"));
  EXPECT_FLOAT_EQ(c.showFailure, 0.5f);
  EXPECT_THAT(loadSettingsFile(c, "/nonexistent/ads.json")[0], ::testing::HasSubstr("cannot read"));
  // A FIFO (or a device) named as the settings is refused at once, never waited on.
  std::string fifo = ::testing::TempDir() + "ads-fifo-" + std::to_string(::getpid());
  ::unlink(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_THAT(loadSettingsFile(c, fifo)[0], ::testing::HasSubstr("FIFO"));
  ::unlink(fifo.c_str());
}

// The full-screen panel with a player watching: no close button during the countdown, a skip
// button only on videos, and the ad stays until it is closed.
TEST_F(AdsFixture, PanelShowsItsCloseButtonOnlyAfterTheCountdown) {
  SimConfig cfg;
  cfg.viewer = "player";
  boot(cfg);
  openScene("Menu");
  auto ad = InterstitialAd::create(ads->unitSdk(), "sim-pub-1/2");
  std::atomic<int> closed{0};
  ad->OnAdClosed.subscribe([&] { ++closed; });
  ad->loadAd(AdRequest::Builder().build());
  seconds(1.1);
  ASSERT_TRUE(ad->isLoaded());
  ad->show();
  frames(1);
  ASSERT_TRUE(ads->screen().showing());
  EXPECT_TRUE(engine->find("/Ad Screen/Simulated Label"));
  EXPECT_FALSE(engine->find("/Ad Screen/Close Button")->activeInHierarchy());
  EXPECT_FALSE(engine->find("/Ad Screen/Skip Button")->activeInHierarchy());  // not a video
  ads->screen().close();                                                      // too early: nothing
  seconds(10);
  EXPECT_TRUE(ads->screen().showing());  // nobody closed it
  EXPECT_TRUE(engine->find("/Ad Screen/Close Button")->activeInHierarchy());
  EXPECT_TRUE(engine->scriptClick("/Ad Screen/Close Button"));
  seconds(0.2);
  EXPECT_FALSE(ads->screen().showing());
  EXPECT_FALSE(engine->find("/Ad Screen")->activeInHierarchy());
  EXPECT_EQ(closed, 1);
}

// A banner at any of the first network's seven places, and the second network's top centre,
// never overlaps what the heads-up display marks (time at the top centre, health at the top
// left, a control at the bottom right).
TEST_F(AdsFixture, BannersKeepClearOfMarkedHudParts) {
  boot();
  openScene("Play", [](pf::Scene&, pf::SceneObject*, pf::SceneObject* canvas) {
    auto mark = [&](const char* name, pf::Vec2 anchor, pf::Vec2 pos, pf::Vec2 size) {
      pf::SceneObject* o = canvas->createChild(name);
      auto* rt = o->addBehaviour<pf::RectTransform>();
      rt->anchorMin = rt->anchorMax = anchor;
      rt->anchoredPosition = pos;
      rt->sizeDelta = size;
      o->addBehaviour<AdKeepClear>();
    };
    mark("Time", {0.5f, 1}, {0, -55}, {200, 90});
    mark("Health", {0, 1}, {250, -55}, {170, 90});
    mark("Pedals", {1, 0}, {-200, 130}, {360, 240});
    mark("Centre", {0.5f, 0.5f}, {0, 0}, {300, 120});
  });
  frames(2);
  std::vector<std::pair<pf::Vec2, pf::Vec2>> keep;
  for (const char* p : {"/Canvas/Time", "/Canvas/Health", "/Canvas/Pedals", "/Canvas/Centre"}) {
    pf::Vec2 lo, hi;
    engine->find(p)->get<pf::RectTransform>()->computeRect().screenBounds(lo, hi);
    keep.push_back({lo, hi});
  }
  auto clear = [&](int id) {
    pf::Vec2 lo, hi;
    if (!ads->screen().bannerRect(id, lo, hi)) return ::testing::AssertionFailure() << "not shown";
    for (auto& [klo, khi] : keep)
      if (lo.x < khi.x && hi.x > klo.x && lo.y < khi.y && hi.y > klo.y)
        return ::testing::AssertionFailure() << "overlaps at y " << lo.y << ".." << hi.y;
    if (lo.y < 0 || hi.y > 720) return ::testing::AssertionFailure() << "off screen";
    return ::testing::AssertionSuccess();
  };
  for (int anchor = 0; anchor <= 6; ++anchor) {
    auto banner =
        BannerView::create(ads->unitSdk(), "sim-pub-1/3", AdSize::banner(), AdPosition(anchor));
    banner->loadAd(AdRequest::Builder().build());
    seconds(1.1);
    ASSERT_EQ(ads->screen().bannerCount(), 1) << anchor;
    int id = 0;
    for (int i = 1; i < 100 && !id; ++i) {
      pf::Vec2 lo, hi;
      if (ads->screen().bannerRect(i, lo, hi)) id = i;
    }
    EXPECT_TRUE(clear(id)) << "anchor " << anchor;
    banner->destroy();
    frames(1);
    EXPECT_EQ(ads->screen().bannerCount(), 0);
  }
}

// Interstitials are capped as a network's dashboard caps them: none in the run's first
// interstitialGrace seconds, then one per interstitialGap seconds; a refused show leaves the ad
// loaded. Rewarded videos are never capped.
TEST_F(AdsFixture, InterstitialsAreCappedRewardedVideosAreNot) {
  capInterstitials = true;
  SimConfig cfg;
  EXPECT_FLOAT_EQ(cfg.interstitialGrace, 60);
  EXPECT_FLOAT_EQ(cfg.interstitialGap, 120);
  ASSERT_EQ(applyOption(cfg, "interstitialGrace=10"), "");
  ASSERT_EQ(applyOption(cfg, "interstitialGap=30"), "");
  EXPECT_NE(applyOption(cfg, "interstitialGap=-1"), "");
  boot(cfg);
  openScene("Menu");
  auto ad = InterstitialAd::create(ads->unitSdk(), "sim-pub-1/2");
  std::atomic<int> opened{0}, refused{0}, closed{0};
  ad->OnAdOpening.subscribe([&] { ++opened; });
  ad->OnAdFailedToShow.subscribe([&](const AdErrorArgs&) { ++refused; });
  ad->OnAdClosed.subscribe([&] {
    ++closed;
    ad->loadAd(AdRequest::Builder().build());
  });
  auto video = RewardedAd::create(ads->unitSdk(), "sim-pub-1/3");
  std::atomic<int> videos{0};
  video->OnAdOpening.subscribe([&] { ++videos; });
  ad->loadAd(AdRequest::Builder().build());
  video->loadAd(AdRequest::Builder().build());
  seconds(2);
  ASSERT_TRUE(ad->isLoaded());
  struct Step {
    double at;  // seconds of the run
    int opened, refused;
  };
  // 2 s: in the grace; 11 s: the first; 25 s: 14 s later; 42 s: 31 s after the first.
  for (Step s : {Step{2, 0, 1}, Step{11, 1, 1}, Step{25, 1, 2}, Step{42, 2, 2}}) {
    SCOPED_TRACE(s.at);
    seconds(s.at - ads->sim().worker().now());
    ASSERT_TRUE(ad->isLoaded()) << "a refused ad stays loaded";
    ad->show();
    seconds(0.5);
    EXPECT_EQ(opened, s.opened);
    EXPECT_EQ(refused, s.refused);
    seconds(6);  // an ad shown runs out, closes and the next one loads
  }
  video->show();
  seconds(0.5);
  EXPECT_EQ(videos, 1) << "never capped";
}
