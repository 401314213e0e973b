// The menu's balances follow the store: a purchase counts the figures to their new values.
#include "game/economy/Balances.h"
#include "fixture.h"
#include "platform/ui/controls.h"

using pf::Prefs;

TEST(Balances, CountsFromTheOldFigureToTheNew) {
  struct Row {
    int64_t from, to;
    float elapsed, seconds;
    int64_t shown;
  };
  // Halfway through 1000 to 900 gives 950, and any time past the end holds at 900 rather than
  // running on. Half of 0 to 5 is 2.5, shown as 2. With zero seconds the target shows at once, so
  // the share elapsed/seconds must not be relied on there.
  const Row rows[] = {
      {1000, 900, 0, 0.6f, 1000},
      {1000, 900, 0.3f, 0.6f, 950},
      {1000, 900, 0.6f, 0.6f, 900},
      {1000, 900, 5, 0.6f, 900},
      {0, 5, 0.3f, 0.6f, 2},
      {7, 9, 0.1f, 0, 9} /* no time */,
      {0, 3000000000LL, 0.3f, 0.6f, 1500000000LL} /* past 32 bits */,
  };
  for (const Row& r : rows)
    EXPECT_EQ(Balances::countedValue(r.from, r.to, r.elapsed, r.seconds), r.shown)
        << r.from << "->" << r.to << " at " << r.elapsed;
}

TEST_F(GameFixture, StoreBalancesCountAfterAPurchase) {
  Prefs::setInt("Cash", 1000);
  ASSERT_TRUE(engine.openScene("Selection"));
  frames(2);
  auto* menuCash = engine.find("/Canvas/Main Menu/Balances/Cash")->get<pf::Text>();
  ASSERT_TRUE(menuCash);
  EXPECT_EQ(menuCash->text, "0") << "slides in, then counts up at 1000 a second";
  frames(30);
  // stoll stops at the first non-digit, so this needs plain digits: "1,000" would read as 1.
  int64_t up = std::stoll(menuCash->text);
  EXPECT_GT(up, 0);
  EXPECT_LT(up, 1000);
  // 92 frames, about 1.5 s, have now passed since the scene opened, enough for the slide and the
  // one-second count to 1000.
  frames(60);
  EXPECT_EQ(menuCash->text, "1000");
  ASSERT_TRUE(engine.scriptClick("/Canvas/Main Menu/Store"));
  frames(90);
  auto* cash = engine.find("/Canvas/Store/Balances/Cash")->get<pf::Text>();
  auto* gold = engine.find("/Canvas/Store/Balances/Gold")->get<pf::Text>();
  ASSERT_TRUE(cash && gold);
  EXPECT_EQ(cash->text, "1000");
  ASSERT_TRUE(engine.scriptClick("/Canvas/Store/Card/Small Pack/Buy Button"));
  frames(12);  // a fifth of a second in: on the way down
  int64_t mid = std::stoll(cash->text);
  // Strict bounds on both sides fail a figure that jumps straight to 900 as well as one that has
  // not started moving.
  EXPECT_LT(mid, 1000);
  EXPECT_GT(mid, 900);
  frames(60);
  EXPECT_EQ(cash->text, "900");
  EXPECT_EQ(gold->text, "1");
}
