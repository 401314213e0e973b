// The counting label (1000 a second of real time, ends its slide) and the star reveal (one star per
// delay on scaled time, never past the stars it has).
#include "fixture.h"
#include "game/ui/StarsFX.h"
#include "game/ui/iCountAnimation.h"
#include "game/ui/iRectAnimation.h"

using kit_test::Kit;
using ::testing::HasSubstr;

TEST_F(Kit, CounterCountsOnRealTimeAndEndsItsSlideAndItsSound) {
  struct Row {
    const char* name;
    float timeScale;
    float from, to;
    int frames;
    const char* shown;
    bool ended;
  };
  // Real time adds 1000/60 = 16.67 a frame and the label rounds: one frame shows 17, ten show 167
  // (166.67), twenty show 333 (333.3). The 21st frame reaches 350, so the two rows around it pin
  // the exact frame on which the count ends.
  const Row rows[] = {
      {"first frame: 1000/60 on", 1, 0, 350, 1, "17", false},
      {"paused: still counts", 0, 0, 350, 10, "167", false},
      {"one frame short", 0, 0, 350, 20, "333", false},
      {"350 after 0.35 s", 0, 0, 350, 21, "350", true},
      {"half speed: real time all the same", 0.5f, 0, 350, 21, "350", true},
      {"a target below the start ends at once", 1, 500, 100, 1, "100", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    engine.setTimeScale(r.timeScale);
    pf::SceneObject* panel = obj("Panel");
    auto* slide = panel->addBehaviour<iRectAnimation>();
    // The counter sits on a child of the sliding panel, which is how its end can also end the
    // slide; nothing here calls Animate.
    pf::SceneObject* value = obj("Value", panel);
    pf::Text* text = label(value, "");
    auto* counter = value->addBehaviour<iCountAnimation>();
    // The names run against their use: originalValue is where the count ends and targetValue where
    // it starts, so counting 0 to 350 puts 350 in originalValue.
    counter->originalValue = r.to;
    counter->targetValue = r.from;
    counter->countingAudioSource = sound("Tick");
    frames(3);
    EXPECT_EQ(text->text, "") << "idle until told";
    counter->Count();
    EXPECT_TRUE(counter->countingAudioSource->ignoreListenerPause);
    EXPECT_TRUE(counter->countingAudioSource->ignoreListenerVolume);
    frames(r.frames);
    EXPECT_EQ(text->text, r.shown);
    EXPECT_EQ(counter->endedAnimation, r.ended);
    EXPECT_EQ(slide->endedAnimation, r.ended) << "the slide it sits in learns it is over";
    EXPECT_EQ(counter->enabled(), !r.ended);
    // The source loops, so silence here means the counter stopped it and not that the clip ran
    // out.
    EXPECT_EQ(counter->countingAudioSource->isPlaying(), !r.ended);
    engine.destroy(panel);
    // The sound is a root object of its own, so destroying the panel does not cover it, and the
    // rows share one engine.
    engine.destroy(counter->countingAudioSource->objectPtr());
    frames(1);
  }
}

TEST_F(Kit, CounterReadsItsLabelsNumberWithThousandsSeparators) {
  struct Row {
    const char* text;
    float value;  // < 0: not a number
    const char* shown;
  };
  // Commas pass only between proper groups: "1,25" has a short last group, "1234,567" a long first
  // one and ",500" an empty first one. An accepted label is reset to 0, ready to count up; a
  // refused one keeps its text.
  const Row rows[] = {
      {"12,500", 12500, "0"},
      {"2500", 2500, "0"},
      {"1,234,567.5", 1234567.5f, "0"},
      {" 75 ", 75, "0"},
      {"abc", -1, "abc"},
      {"1,25", -1, "1,25"},
      {"1234,567", -1, "1234,567"},
      {",500", -1, ",500"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    pf::SceneObject* o = obj("Label");
    pf::Text* t = label(o, r.text);
    auto* c = o->addBehaviour<iCountAnimation>();
    // Refused rows expect this same -1 back, so they check that a failed read leaves the field
    // alone.
    c->originalValue = -1;
    pf::Log::clear();
    c->GetNumber();
    EXPECT_FLOAT_EQ(c->originalValue, r.value);
    EXPECT_EQ(t->text, r.shown);
    if (r.value < 0) EXPECT_THAT(pf::Log::lines().back().text, HasSubstr("is not a number"));
    engine.destroy(o);
  }
}

namespace {
struct Reveal {
  StarsFX* fx;
  std::vector<pf::SceneObject*> stars;
  // Counts each star's own flag, whatever the state of the display above it.
  int shown() const {
    int n = 0;
    for (auto* s : stars) n += s->activeSelf();
    return n;
  }
};
}  // namespace

struct Stars : Kit {
  // `objects` hidden stars; the first shows after 1 s, then one every 0.5 s.
  Reveal reveal(int objects, int count) {
    // Built hidden so that the star list, the count and both delays are set before activation lets
    // its hooks run.
    pf::SceneObject* display = obj("Stars", nullptr, false);
    Reveal r{display->addBehaviour<StarsFX>(), {}};
    for (int i = 0; i < objects; ++i) {
      r.stars.push_back(obj("Star " + std::to_string(i), display, false));
      r.fx->starFX.push_back(r.stars.back());
    }
    r.fx->Stars = count;
    r.fx->delay = 0.5f;
    r.fx->currentDelay = 1;
    display->setActive(true);
    return r;
  }
};

TEST_F(Stars, RevealsOneStarPerDelayAndNeverPastItsStars) {
  struct Row {
    const char* name;
    int objects, count;
    float timeScale;
    int shownAt[5];  // stars shown at 0.8, 1.2, 1.7, 2.2 and 2.7 s
    bool endedAt27;
  };
  // Ticks fall at 1, 1.5, 2 and 2.5 s. Three stars use the first three and the fourth ends the
  // reveal, so it is over by 2.7 s; four stars use all four ticks and have not ended by then.
  const Row rows[] = {
      {"three of three", 3, 3, 1, {0, 1, 2, 3, 3}, true},
      {"two of three: the third never shows", 3, 2, 1, {0, 1, 2, 2, 2}, true},
      {"none: ends when the first wait is over", 3, 0, 1, {0, 0, 0, 0, 0}, true},
      {"more than it has: all of them, then the end", 3, 5, 1, {0, 1, 2, 3, 3}, true},
      {"a negative count shows none", 3, -2, 1, {0, 0, 0, 0, 0}, true},
      {"a longer list: only the count", 5, 4, 1, {0, 1, 2, 3, 4}, false},
      {"paused: nothing", 3, 3, 0, {0, 0, 0, 0, 0}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    engine.setTimeScale(row.timeScale);
    Reveal r = reveal(row.objects, row.count);
    EXPECT_EQ(StarsFX::instance.get(), r.fx) << "the newest display";
    // The sample times in 1/60 s frames: 0.8 s is 48, 2.7 s is 162. Each lies 12 frames from the
    // nearest tick (60, 90, 120, 150), so rounding in the summed time cannot change a result.
    const int at[5] = {48, 72, 102, 132, 162};
    int done = 0;
    for (int i = 0; i < 5; ++i) {
      frames(at[i] - done);
      done = at[i];
      EXPECT_EQ(r.shown(), row.shownAt[i]) << "at frame " << at[i];
    }
    EXPECT_EQ(r.fx->isEnd, row.endedAt27);
    if (r.fx->isEnd) EXPECT_EQ(r.fx->currentStar, 0);
    engine.destroy(r.fx->objectPtr());
    frames(1);
  }
}

TEST_F(Stars, ResetHidesTheFirstThreeAndRevealsAgainEvenWithFewerStars) {
  Reveal r = reveal(3, 3);
  // 170 frames are 2.83 s, past the tick at 2.5 s that ends a reveal of three.
  frames(170);
  ASSERT_EQ(r.shown(), 3);
  r.fx->Reset();
  EXPECT_EQ(r.shown(), 0);
  EXPECT_FALSE(r.fx->isEnd);
  frames(24);  // 0.4 s: the reset waits one delay
  EXPECT_EQ(r.shown(), 0);
  // 36 frames since the reset make 0.6 s, past the 0.5 s delay but short of a second star.
  frames(12);
  EXPECT_EQ(r.shown(), 1);

  Reveal two = reveal(2, 3);
  frames(170);
  EXPECT_EQ(two.shown(), 2);
  EXPECT_TRUE(two.fx->isEnd);
  two.fx->Reset();  // only two to hide
  EXPECT_EQ(two.shown(), 0);
}
