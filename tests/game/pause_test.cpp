// What pauses a level in the real play scene: the pause panel, the first level's help panel and a
// window that loses the focus; and what each leaves running once it lets go.
#include "game/ads/Admob.h"
#include "game/play/GameManager.h"
#include "game/settings/HelpDialogue.h"
#include "platform/ads/ads_system.h"
#include "tests/game/fixture.h"

using pf::Prefs;

namespace {
struct Pausing : GameFixture {
  GameManager* gm = nullptr;
  void play(int level) {
    ASSERT_TRUE(openLevel(level, 1));
    frames(3);
    gm = engine.findObjectOfType<GameManager>();
    ASSERT_TRUE(gm && gm->vehicle && gm->levelManager);
  }
  // Throttle for a second: how far the car went and how much of the clock ran.
  std::pair<float, float> driveASecond() {
    pf::Vec3 p0 = gm->vehicle->transform().position();
    float t0 = gm->time;
    engine.input().setAxis(pf::Axis::Throttle, 1);
    frames(60);
    engine.input().setAxis(pf::Axis::Throttle, 0);
    return {pf::distance(gm->vehicle->transform().position(), p0), t0 - gm->time};
  }
  int adShows() { return pf::ads::adsSystem()->sim().showRequests; }
};
const char* kHelp = "/Canvas/Help/Panel";
const char* kGotIt = "/Canvas/Help/Panel/Card/Got It";
}  // namespace

TEST_F(Pausing, TheHelpPanelHoldsLevelOneAtEveryStartUntilGotIt) {
  play(1);
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start == 0 ? "first start" : "after a restart");
    ASSERT_TRUE(active(kHelp));
    int shows = adShows();
    auto [moved, ran] = driveASecond();
    EXPECT_EQ(ran, 0) << "the countdown waits";
    EXPECT_LT(moved, 0.01f) << "the car cannot be driven under the panel";
    EXPECT_TRUE(gm->gamePause);
    EXPECT_FALSE(active("/Canvas/Pause Dialogue"));
    EXPECT_EQ(adShows(), shows) << "no interstitial";
    ASSERT_TRUE(engine.scriptClick(kGotIt));
    frames(20);
    EXPECT_FALSE(active(kHelp));
    EXPECT_FALSE(gm->gamePause);
    std::tie(moved, ran) = driveASecond();
    EXPECT_NEAR(ran, 1.0f, 0.02f);
    EXPECT_GT(moved, 0.3f);
    gm->Restart();
    ASSERT_TRUE(waitForScene("Game Play"));
    frames(3);
    gm = engine.findObjectOfType<GameManager>();
  }
  // Other levels start at once.
  play(2);
  EXPECT_FALSE(active(kHelp));
  EXPECT_FALSE(gm->gamePause);
}

TEST_F(Pausing, APauseOverTheHelpPanelResumesToTheHelpPanel) {
  play(1);
  gm->Pause();
  frames(2);
  gm->Resume();
  frames(30);
  EXPECT_TRUE(active(kHelp));
  EXPECT_TRUE(gm->gamePause) << "still held by the help panel";
  EXPECT_EQ(engine.timeScale(), 0);
  engine.find("/Canvas/Help")->get<HelpDialogue>()->Close();
  frames(1);
  EXPECT_EQ(engine.timeScale(), 1);
}

// Another window taking the focus (or the window minimised) pauses as the pause button does,
// without an ad; the panel's RESUME goes on. A pause already open stays as it is.
TEST_F(Pausing, LosingTheFocusOpensThePausePanelWithoutAnAd) {
  play(2);
  frames(30);
  int shows = adShows();
  engine.input().queueFocusLost();
  frames(1);
  EXPECT_TRUE(active("/Canvas/Pause Dialogue"));
  EXPECT_TRUE(gm->pausedByPanel());
  auto [moved, ran] = driveASecond();
  EXPECT_EQ(ran, 0);
  EXPECT_LT(moved, 0.01f);
  EXPECT_EQ(adShows(), shows);
  engine.input().queueFocusLost();
  frames(1);
  EXPECT_TRUE(active("/Canvas/Pause Dialogue"));
  ASSERT_TRUE(engine.scriptClick("/Canvas/Pause Dialogue/Card/Resume Button"));
  frames(1);
  EXPECT_FALSE(active("/Canvas/Pause Dialogue"));
  std::tie(moved, ran) = driveASecond();
  EXPECT_NEAR(ran, 1.0f, 0.02f);
  // Once the level has ended nothing pauses it.
  gm->levelComplete = true;
  frames(2);
  engine.input().queueFocusLost();
  frames(1);
  EXPECT_FALSE(active("/Canvas/Pause Dialogue"));
}

// The simulated networks cap interstitials: a pause in the run's first minute, or within two
// minutes of the last interstitial, just pauses; one after that shows its ad.
TEST_F(Pausing, APauseShowsAnInterstitialOnlyOutsideTheNetworksCap) {
  auto* ads = pf::ads::adsSystem();
  play(2);
  Admob::Instance();  // made at the splash screen in the game
  frames(120);        // the interstitial has loaded
  struct Step {
    double advance;  // seconds of play before the pause
    bool ad;
  };
  for (Step s : {Step{0, false}, Step{60, true}, Step{30, false}, Step{100, true}}) {
    SCOPED_TRACE(ads->sim().worker().now() + s.advance);
    ads->sim().worker().advance(s.advance);
    int shows = adShows();
    gm->Pause();
    frames(5);
    EXPECT_EQ(adShows(), shows + 1) << "the game asks every time";
    EXPECT_EQ(ads->screen().showing(), s.ad);
    EXPECT_TRUE(active("/Canvas/Pause Dialogue")) << "paused either way";
    frames(int(6.5 * 60));  // a shown ad runs out and closes; the next one loads
    EXPECT_FALSE(ads->screen().showing());
    gm->Resume();
    frames(1);
  }
}
