// The results panel at the end of a level, driven through the play controller: what it pays, what
// it unlocks, what its labels count to, and that it happens once.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/economy/EconomyManager.h"
#include "game/economy/LevelProgress.h"
#include "fixture.h"
#include "platform/misc/random.h"
#include "platform/store/prefs.h"
#include "platform/ui/controls.h"
#include "game/play/GameManager.h"
#include "game/play/LevelCompleteDialogue.h"
#include "game/play/LevelManager.h"
#include "game/ui/StarsFX.h"
#include "game/ui/TextCountEffect.h"

using pf::Prefs;
using results_test::Game;
using Status = LevelManager::LevelStatus;

namespace {

// An aggregate with defaults, so a table row can write {} for the usual level or {60, 300} to
// change just the limit and the pay.
struct LevelSpec {
  float totalTime = 120;
  int clearEarning = 500;
  int levelNo = 0;  // shown on the panel; 0 = the level's position
};

// Plain pointers into the scene that was built last. They own nothing and are replaced as a set
// when the scene builder runs, so read them after openPlay and not across a new boot().
struct Play {
  GameManager* gm = nullptr;
  LevelCompleteDialogue* results = nullptr;
  pf::SceneObject* panel = nullptr;
  pf::SceneObject *completeObj = nullptr, *failObj = nullptr;
  pf::Text *levelNo = nullptr, *minutes = nullptr, *seconds = nullptr, *earning = nullptr,
           *bonus = nullptr, *total = nullptr;
};

// The placeholder lets a test tell a label that was never written from one that was set to "0".
pf::Text* label(pf::SceneObject* parent, const char* name) {
  auto* t = parent->createChild(name)->addBehaviour<pf::Text>();
  t->text = "--";  // authored placeholder
  return t;
}

}  // namespace

struct ResultsTest : Game {
  Play play;

  // The play scene: a controller, its levels and one vehicle, and the results panel (closed, with
  // the results behaviour on the panel itself). The wallet is in the scene only when asked.
  void openPlay(int levelCount, LevelSpec spec, bool authoredWallet) {
    // The arguments are captured by value because the engine keeps this builder; references to
    // openPlay's parameters would dangle if it ran again after openPlay returned. The finished set
    // of pointers goes out through the fixture's play member.
    engine->registerScene(
        "Game Play", {"", [&, levelCount, spec, authoredWallet](pf::Scene& s) {
                        Play p;
                        pf::SceneObject* gmObj = s.createRoot("GameManager");
                        p.gm = gmObj->addBehaviour<GameManager>();
                        pf::SceneObject* car = s.createRoot("Car");
                        car->setActive(false);
                        p.gm->Vehicles.push_back(car);
                        for (int i = 0; i < levelCount; ++i) {
                          pf::SceneObject* lvl = s.createRoot("Level " + std::to_string(i + 1));
                          lvl->setActive(false);
                          auto* lm = lvl->addBehaviour<LevelManager>();
                          // All levels share the same limit and pay, so the expected figures do
                          // not depend on which level the stored "Level" key picks.
                          lm->levelTotalTime = spec.totalTime;
                          lm->levelClearEarning = spec.clearEarning;
                          // With no number given, the third level shows 3. A given number goes on
                          // all the levels, which lets a test tell the level's own number from the
                          // stored key.
                          lm->levelNo = spec.levelNo ? spec.levelNo : i + 1;
                          p.gm->Levels.push_back(lvl);
                        }
                        // Tests that pass false still end a level and get paid, so they cover
                        // payment when no wallet was placed in the scene.
                        if (authoredWallet) s.createRoot("Wallet")->addBehaviour<EconomyManager>();

                        p.panel = s.createRoot("Results");
                        // The panel is switched off before the results behaviour is added, so that
                        // behaviour's hooks stay dormant until the panel opens. The start hook
                        // then comes a frame after opening, and the two unlock columns of the
                        // table rely on that gap.
                        p.panel->setActive(false);
                        p.results = p.panel->addBehaviour<LevelCompleteDialogue>();
                        p.results->gameManager = p.gm;
                        p.results->dialogue = p.panel;
                        p.completeObj = p.panel->createChild("Complete");
                        // Both outcome objects begin hidden, so an active one later must have been
                        // switched on by the results code.
                        p.completeObj->setActive(false);
                        p.failObj = p.panel->createChild("Fail");
                        p.failObj->setActive(false);
                        p.results->levelCompleteObj = p.completeObj;
                        p.results->levelFailObj = p.failObj;
                        p.results->levelNoText = p.levelNo = label(p.panel, "Level No");
                        p.results->timeMinText = p.minutes = label(p.panel, "Min");
                        p.results->timeSecText = p.seconds = label(p.panel, "Sec");
                        p.results->earningText = p.earning = label(p.panel, "Earning");
                        p.results->bonusText = p.bonus = label(p.panel, "Bonus");
                        p.results->totalText = p.total = label(p.panel, "Total");
                        p.gm->levelCompleteDialogue = p.results;
                        play = p;
                      }});
    ASSERT_TRUE(engine->openScene("Game Play"));
  }
};

namespace {

// Complete and Fail are signalled by a flag on the controller. TimeUp sets no flag and comes from
// the clock alone.
enum class End { Complete, Fail, TimeUp };

struct ResultRow {
  const char* name;
  int level;                    // "Level"
  std::optional<int> unlocked;  // "UnlockedLevels" before; nullopt = absent
  int levelCount;               // length of Levels
  LevelSpec spec;
  End end;
  float timeLeft;  // time on the clock at the end
  bool authoredWallet;
  // In whole seconds, with a started second counted in full: 120 - 35.7 = 84.3 gives 85, and 60 -
  // 59.1 = 0.9 gives 1.
  int timeUsed;
  // Completing the highest unlocked level raises this by one, but not beyond the number of levels:
  // 3 of 40 becomes 4, while 5 of 5 stays 5. Failing or running out of time leaves it alone.
  int unlockedAtOpen;      // after the rule applied when the panel opens
  // The start hook has a looser rule that ignores the outcome and the length of Levels: a failed
  // level 2 still gives 3, and level 5 of 5 gives 6. It does not lower a higher value, and level
  // 40 stays at 40.
  int unlockedAfterStart;  // after the panel's start hook, a frame later
};

// On the fresh install row the key is absent, opening the panel stores 1, and the start hook then
// raises it to 2, so the two rules show up as separate steps.
const std::vector<ResultRow> kResultRows = {
    {"complete the highest unlocked level", 3, 3, 40, {}, End::Complete, 35.7f, true, 85, 4, 4},
    {"replaying level 1 with 5 unlocked", 1, 5, 40, {}, End::Complete, 35.7f, true, 85, 5, 5},
    {"level 1 on a fresh install", 1, std::nullopt, 40, {}, End::Complete, 35.7f, false, 85, 1, 2},
    {"under a second used still counts a second",
     2,
     2,
     40,
     {60, 300},
     End::Complete,
     59.1f,
     false,
     1,
     3,
     3},
    {"the last level only unlocks through the start rule",
     5,
     5,
     5,
     {},
     End::Complete,
     10.2f,
     true,
     110,
     5,
     6},
    {"level 40 never unlocks in the start rule",
     40,
     40,
     40,
     {},
     End::Complete,
     10.2f,
     true,
     110,
     40,
     40},
    {"time up pays nothing and shows the whole limit",
     2,
     2,
     40,
     {90, 500},
     End::TimeUp,
     0,
     false,
     90,
     2,
     3},
    {"a failed level pays nothing", 2, 2, 40, {}, End::Fail, 50.5f, true, 70, 2, 3},
};

}  // namespace

TEST_F(ResultsTest, EachEndPaysAndUnlocksAsItShould) {
  for (const ResultRow& row : kResultRows) {
    SCOPED_TRACE(row.name);
    boot();
    // Clears what the previous row stored. Without this the row with no "UnlockedLevels" would
    // inherit a value and not test the absent key.
    Prefs::deleteAll();
    Prefs::setInt("Level", row.level);
    if (row.unlocked) Prefs::setInt("UnlockedLevels", *row.unlocked);
    // A balance other than zero shows that the pay is added to the stored money and does not
    // replace it.
    Prefs::setInt("Cash", 1000);
    pf::Random::seed(7);
    openPlay(row.levelCount, row.spec, row.authoredWallet);
    frames(1);
    ASSERT_FALSE(play.panel->activeSelf());

    // The last frame of the level: the clock shows timeLeft once this frame's time is taken off.
    play.gm->time = row.end == End::TimeUp ? 0.01f : row.timeLeft + 1.0f / 60;
    // For TimeUp neither flag is set: the 0.01 s left on the clock is less than one frame of 1/60
    // s, so this frame uses it up.
    if (row.end == End::Complete) play.gm->levelComplete = true;
    if (row.end == End::Fail) play.gm->gameOver = true;
    // A single frame ends the level, pays and opens the panel. The checks up to the next frames
    // call see the state before the panel's start hook, which is why unlockedAtOpen is compared
    // here.
    frames(1);

    LevelCompleteDialogue& r = *play.results;
    ASSERT_TRUE(play.panel->activeSelf());
    EXPECT_EQ(r.time, row.timeUsed);
    bool complete = row.end == End::Complete;
    EXPECT_EQ(play.completeObj->activeSelf(), complete);
    EXPECT_EQ(play.failObj->activeSelf(), !complete);
    EXPECT_EQ(r.earning, complete ? row.spec.clearEarning : 0);
    if (complete) {
      // The multiplier is drawn at random, so both results are accepted: 85 seconds used gives 85
      // or 170. The later sums use r.bonus as found.
      EXPECT_TRUE(r.bonus == row.timeUsed || r.bonus == 2 * row.timeUsed) << r.bonus;
    } else {
      EXPECT_EQ(r.bonus, 0);
    }
    EXPECT_EQ(r.total, r.earning + r.bonus);
    EXPECT_EQ(Prefs::getInt("Cash", 0), 1000 + r.total) << "paid onto the stored Cash";
    EXPECT_EQ(EconomyManager::Instance()->Earning, 1000 + r.total);
    // The default of -1 makes a missing key fail, so the fresh install row also proves that the
    // key was written.
    EXPECT_EQ(Prefs::getInt("UnlockedLevels", -1), row.unlockedAtOpen);

    frames(30);  // the panel's start hook, then the counters' 0.4 s
    EXPECT_EQ(Prefs::getInt("UnlockedLevels", -1), row.unlockedAfterStart);
    // A count to 0 never writes, so the placeholder stays.
    auto shown = [](int v) { return v == 0 ? std::string("--") : std::to_string(v); };
    // 85 seconds shows as "1" and "25". One second used has zero minutes, so the minutes label
    // keeps its placeholder.
    EXPECT_EQ(play.minutes->text, shown(row.timeUsed / 60));
    EXPECT_EQ(play.seconds->text, shown(row.timeUsed % 60));
    EXPECT_EQ(play.levelNo->text, std::to_string(row.level));
    EXPECT_EQ(play.earning->text, shown(r.earning));
    EXPECT_EQ(play.bonus->text, shown(r.bonus));
    EXPECT_EQ(play.total->text, shown(r.total));
    EXPECT_EQ(play.total->object().get<TextCountEffect>(), nullptr) << "counters leave when done";
  }
}

TEST_F(ResultsTest, TheBonusMultiplierIsOneOrTwo) {
  std::set<int> seen;
  for (uint64_t seed = 1; seed <= 24; ++seed) {
    boot();
    Prefs::setInt("Level", 1);
    pf::Random::seed(seed);
    openPlay(3, {100, 0}, true);
    frames(1);
    // One frame later about 60.48 of the 100 s are left, so 39.52 s were used and count as 40. The
    // bonus is then 40 or 80.
    play.gm->time = 60.5f;
    play.gm->levelComplete = true;
    frames(1);
    seen.insert(play.results->bonus);
  }
  // Comparing the whole set proves two things: both multipliers turn up within the 24 seeds, and
  // no other value does.
  EXPECT_EQ(seen, (std::set<int>{40, 80}));
}

TEST_F(ResultsTest, TheLevelEndsAndPaysOnce) {
  Prefs::setInt("Level", 1);
  Prefs::setInt("UnlockedLevels", 1);
  openPlay(3, {120, 500, 7}, false);
  frames(1);
  play.gm->time = 20;
  play.gm->levelComplete = true;
  frames(1);
  int cash = Prefs::getInt("Cash", 0);
  // Slightly more than 100 of the 120 s are used, and the multiplier is at least one, so 600 is a
  // lower bound and not the exact pay.
  EXPECT_GE(cash, 500 + 100);
  EXPECT_EQ(Prefs::getInt("UnlockedLevels", 0), 2);

  // Later outcomes, a stray second call and the clock running out change nothing.
  play.gm->gameOver = true;
  play.gm->time = -5;
  // Two seconds of frames also take in the panel's start hook, which leaves the unlock at 2
  // because level 1 plus one is already stored.
  frames(120);
  play.results->ShowDialogue(play.gm->levelManager.get());
  frames(30);
  EXPECT_EQ(Prefs::getInt("Cash", 0), cash);
  EXPECT_EQ(Prefs::getInt("UnlockedLevels", 0), 2);
  EXPECT_EQ(pf::Log::count("Level ended: Complete"), 1);
  EXPECT_EQ(play.levelNo->text, "7") << "the level's own number, not the stored key";
}

// The star rule over time left x health kept, on a 120-second level with 3 health.
TEST(StarRule, TimeLeftAndHealthKept) {
  struct Row {
    float left;
    int health;
    int stars;
  };
  const Row rows[] = {
      {60.0f, 3, 3},   // exactly half the time left counts as half
      {59.9f, 3, 2},   // just under half, unhurt
      {100.0f, 2, 2},  // quick but hurt
      {59.9f, 2, 1},   // slow and hurt
      {0.5f, 1, 1},    // in at the last moment on the last health point
      {120.0f, 3, 3},  // nothing used at all
      {30.0f, 4, 2},   // more health than it started with (a repair) is still unhurt
      {-0.1f, 3, 2},   // the frame that ran out, completed in it
  };
  for (const Row& r : rows)
    EXPECT_EQ(progress::starsEarned(r.left, 120, r.health, 3), r.stars)
        << r.left << " s left, " << r.health << " health";
  // Nothing to measure against: only the star for finishing.
  EXPECT_EQ(progress::starsEarned(50, 0, 3, 3), 1);
  EXPECT_EQ(progress::starsEarned(50, 60, 0, 0), 1);
}

// Stars and the best time go to the store as the best ever; the banner's star display reveals the
// run's own count, a failed or timed-out run shows none, and a worse run lowers nothing.
TEST_F(ResultsTest, StarsAndTheBestTimeOnlyImprove) {
  struct Run {
    const char* name;
    End end;
    float timeLeft;
    int healthLost;
    int shown;  // stars the display is given
    bool newBest;
    int storedStars, storedMs;
  };
  const Run runs[] = {
      {"slow and hurt", End::Complete, 30.0f, 1, 1, true, 1, 90000},
      {"quick but hurt", End::Complete, 80.0f, 1, 2, true, 2, 40000},
      {"slower, unhurt: two again", End::Complete, 50.0f, 0, 2, false, 2, 40000},
      {"quick and unhurt", End::Complete, 100.0f, 0, 3, true, 3, 20000},
      {"failed", End::Fail, 100.0f, 0, 0, false, 3, 20000},
      {"timed out", End::TimeUp, 0, 0, 0, false, 3, 20000},
      {"slow again", End::Complete, 10.0f, 2, 1, false, 3, 20000},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    boot();
    Prefs::setInt("Level", 2);
    openPlay(3, {120, 100}, true);
    auto* fx = play.completeObj->addBehaviour<StarsFX>();
    fx->Stars = 3;  // as authored
    pf::SceneObject* best = play.panel->createChild("New Best");
    best->setActive(false);
    play.results->newBestObj = best;
    frames(1);
    play.gm->levelManager->playerTotalHealth = 3;
    play.gm->levelManager->playerCurrentHealth = 3 - run.healthLost;
    play.gm->time = run.end == End::TimeUp ? 0.01f : run.timeLeft + 1.0f / 60;
    if (run.end == End::Complete) play.gm->levelComplete = true;
    if (run.end == End::Fail) play.gm->gameOver = true;
    frames(1);
    EXPECT_EQ(fx->Stars, run.shown);
    EXPECT_EQ(play.results->stars, run.shown);
    EXPECT_EQ(best->activeSelf(), run.newBest);
    EXPECT_EQ(progress::bestStars(2), run.storedStars);
    EXPECT_NEAR(progress::bestTimeMs(2), run.storedMs, 20);
    EXPECT_EQ(progress::bestStars(1), 0) << "another level's record is its own";
  }
}

TEST(LevelProgress, TimesReadAsMinutesSecondsAndTenths) {
  char buf[16];
  EXPECT_STREQ(progress::formatTime(0, buf), "0:00.0");
  EXPECT_STREQ(progress::formatTime(13459, buf), "0:13.4");
  EXPECT_STREQ(progress::formatTime(65300, buf), "1:05.3");
  EXPECT_STREQ(progress::formatTime(-5, buf), "0:00.0");
}
