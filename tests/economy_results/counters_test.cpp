// Counting labels: every count takes the same time, lands exactly on its target, then the counter
// takes itself off the label.
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/ui/controls.h"
#include "game/ui/SlidingNumber.h"
#include "game/ui/TextCountEffect.h"

using results_test::Game;

// Steps the engine a known number of frames and compares a label's text with where the count must
// stand by then. Each scenario makes a label, attaches a counter, gives it a target and runs
// frames; the counter writes into the Text on the same object. Completion is read from the object
// itself, because a finished counter removes its own behaviour. The last test needs no engine and
// checks the number formatting and parsing directly.
struct CounterTest : Game {
  pf::Text* label(const std::string& text) {
    auto* t = obj("Label")->addBehaviour<pf::Text>();
    t->text = text;
    return t;
  }
  template <class C>
  static bool attached(pf::Text* t) {
    return t->object().get<C>() != nullptr;
  }
};

// 0.4 s at 1/60 is 24 frames of counting, then one frame to notice and leave.
TEST_F(CounterTest, CountsReachTheirTargetInFixedTimeWhateverTheSize) {
  // From one to millions, to show that the duration does not depend on the distance. A float holds
  // 2500000 exactly, so the final text can be compared with the integer.
  for (int target : {1, 7, 100, 2500000}) {
    SCOPED_TRACE(target);
    pf::Text* t = label("-");
    auto* c = t->object().addBehaviour<TextCountEffect>();
    c->ShowNumberCount(float(target));
    // Below any count shown here, so a first frame that still rounds to 0 passes the comparison.
    long previous = -1;
    for (int f = 1; f <= 23; ++f) {
      frames(1);
      // Throws while the label still reads "-", so the very first frame must already have written
      // a number.
      long shown = std::stol(t->text);
      EXPECT_GE(shown, previous) << "frame " << f;
      // Checks the unrounded value because the text may get there first: for target 1, frame 13
      // stands at 13/24, about 0.54, which already shows as "1".
      EXPECT_LT(c->currentNumber, float(target)) << "arrived early, frame " << f;
      previous = shown;
    }
    frames(1);
    EXPECT_EQ(t->text, std::to_string(target));
    EXPECT_TRUE(attached<TextCountEffect>(t));
    frames(1);
    EXPECT_EQ(t->text, std::to_string(target));
    EXPECT_FALSE(attached<TextCountEffect>(t));
    engine->destroy(&t->object());
  }
}

TEST_F(CounterTest, CountingToZeroLeavesTheAuthoredTextAndLeavesAtOnce) {
  pf::Text* t = label("--");
  t->object().addBehaviour<TextCountEffect>()->ShowNumberCount(0);
  // One frame is enough: the count is at its target from the start, so there is nothing to write
  // and the counter leaves.
  frames(1);
  EXPECT_EQ(t->text, "--");
  EXPECT_FALSE(attached<TextCountEffect>(t));
}

TEST_F(CounterTest, ALowerTargetMidCountRestartsFromTheShownValue) {
  pf::Text* t = label("0");
  auto* c = t->object().addBehaviour<TextCountEffect>();
  c->ShowNumberCount(100);
  frames(12);
  EXPECT_EQ(t->text, "50");
  c->ShowNumberCount(20);  // counts down from 50, again over 0.4 s
  // Half of the new 24 frames covers half of the 30 to go: 50 - 15 = 35.
  frames(12);
  EXPECT_EQ(t->text, "35");
  frames(12);
  EXPECT_EQ(t->text, "20");
  frames(1);
  EXPECT_FALSE(attached<TextCountEffect>(t));
}

TEST_F(CounterTest, AddingCountsOnFromTheNumberShownAndRefusesText) {
  pf::Text* t = label("40");
  // The start is read from the label's text: 40 towards 50, so 12 of 24 frames give 45.
  t->object().addBehaviour<TextCountEffect>()->ShowAddNumberCount(10);
  frames(12);
  EXPECT_EQ(t->text, "45");
  frames(12);
  EXPECT_EQ(t->text, "50");

  pf::Text* words = label("Cash");
  auto* c = words->object().addBehaviour<TextCountEffect>();
  c->ShowAddNumberCount(10);
  // The refused add leaves the target at 0, which makes this a count to zero: it leaves on the
  // next frame without touching the text.
  EXPECT_EQ(c->desiredNumber, 0);
  ASSERT_FALSE(pf::Log::lines().empty());
  EXPECT_EQ(pf::Log::lines().back().level, pf::LogLevel::Error);
  EXPECT_NE(pf::Log::lines().back().text.find("\"Cash\""), std::string::npos)
      << "one line says why";
  frames(1);
  EXPECT_EQ(words->text, "Cash");
  EXPECT_FALSE(attached<TextCountEffect>(words));
}

TEST_F(CounterTest, CountingStopsWhilePaused) {
  pf::Text* t = label("0");
  t->object().addBehaviour<TextCountEffect>()->ShowNumberCount(100);
  frames(6);
  std::string before = t->text;
  engine->setTimeScale(0);
  // Far more than the 18 frames still missing, so a counter running on real time would finish
  // here.
  frames(60);
  EXPECT_EQ(t->text, before);
  EXPECT_TRUE(attached<TextCountEffect>(t));
  engine->setTimeScale(1);
  // The 18 frames left after the first 6, plus one more.
  frames(19);
  EXPECT_EQ(t->text, "100");
}

// SlidingNumber covers a count in 1 / 1.5 s: 40 frames at 1/60.
TEST_F(CounterTest, SlidingNumberAddsToItsTargetAndRestartsFromTheShownValue) {
  pf::Text* t = label("0");
  auto* s = t->object().addBehaviour<SlidingNumber>();
  s->SetNumber(10);
  frames(20);
  EXPECT_EQ(t->text, "5");
  s->AddToNumber(5);  // now towards 15, from 5, over another 40 frames
  // The 5 is added to the old target of 10, not to the 5 on screen, which would give 10.
  EXPECT_EQ(s->desiredNumber, 15);
  frames(20);
  EXPECT_EQ(t->text, "10");
  frames(20);
  EXPECT_EQ(t->text, "15");
  frames(1);
  EXPECT_FALSE(attached<SlidingNumber>(t));
}

TEST(NumberText, WholeNumbersAreWrittenAndReadTheSameEverywhere) {
  struct Out {
    float v;
    const char* text;
  };
  // Halves go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4, and a small negative must not
  // come out as "-0".
  for (Out o : std::vector<Out>{{0, "0"},
                                {2.5f, "2"},
                                {3.5f, "4"},
                                {-2.5f, "-2"},
                                {-0.4f, "0"},
                                {99.6f, "100"},
                                {1234567, "1234567"},
                                {-40, "-40"}})
    EXPECT_EQ(TextCountEffect::formatWhole(o.v), o.text) << o.v;

  struct In {
    const char* text;
    std::optional<float> v;
  };
  // Surrounding spaces and a single sign are accepted, but the whole text has to be a number: a
  // comma, an inner space or a trailing letter refuses it rather than yielding the leading digits.
  for (In i : std::vector<In>{{"40", 40.f},
                              {" 40 ", 40.f},
                              {"-3.5", -3.5f},
                              {"+7", 7.f},
                              {"0", 0.f},
                              {"", std::nullopt},
                              {"abc", std::nullopt},
                              {"4,0", std::nullopt},
                              {"1 000", std::nullopt},
                              {"12x", std::nullopt},
                              {"++1", std::nullopt},
                              {"nan", std::nullopt}})
    EXPECT_EQ(TextCountEffect::parseNumber(i.text), i.v) << '"' << i.text << '"';
}
