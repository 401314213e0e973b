// Slides (fixed start points, 4000 units a second of real time, chains, counters) and the blink.
#include "fixture.h"
#include "game/ui/iBlink.h"
#include "game/ui/iCountAnimation.h"
#include "game/ui/iRectAnimation.h"

using kit_test::Kit;
using Side = iRectAnimation::SlideFrom;

struct Slides : Kit {
  // An element authored at `at`, its slide set up before its creation hook (as the scene data
  // does).
  iRectAnimation* element(const std::string& name, pf::Vec2 at, Side side, bool whenEnabled,
                          pf::SceneObject* parent = nullptr) {
    pf::SceneObject* o = obj(name, parent, false);
    o->addBehaviour<pf::RectTransform>()->anchoredPosition = at;
    auto* s = o->addBehaviour<iRectAnimation>();
    s->slideFrom = side;
    s->actWhenEnabled = whenEnabled;
    o->setActive(true);
    return s;
  }
  static pf::Vec2 pos(iRectAnimation* s) { return s->getRect->anchoredPosition; }
};

TEST_F(Slides, EveryStartPointIsAbsoluteAndTheSlideRunsOnRealTime) {
  struct Row {
    const char* name;
    Side side;
    float timeScale;
    pf::Vec2 start;
    int frames;     // after the first frame
    pf::Vec2 then;  // where it is then
    bool ended;
  };
  // Authored at (200, 40): 4000/60 = 66.7 units a frame.
  const Row rows[] = {
      {"left keeps y", Side::Left, 1, {-1000, 40}, 9, {-400, 40}, false},
      {"left arrives after 1200 units", Side::Left, 1, {-1000, 40}, 18, {200, 40}, true},
      {"right", Side::Right, 1, {1000, 40}, 6, {600, 40}, false},
      {"top keeps x", Side::Top, 1, {200, 500}, 3, {200, 300}, false},
      {"buttom", Side::Buttom, 1, {200, -500}, 9, {200, 40}, true},
      {"paused: still slides", Side::Left, 0, {-1000, 40}, 9, {-400, 40}, false},
      {"slow motion: full speed", Side::Left, 0.25f, {-1000, 40}, 18, {200, 40}, true},
      {"a side that is no side moves nothing", Side(7), 1, {200, 40}, 1, {200, 40}, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    engine.setTimeScale(r.timeScale);
    auto* s = element("Panel", {200, 40}, r.side, true);
    EXPECT_FLOAT_EQ(pos(s).x, r.start.x);
    EXPECT_FLOAT_EQ(pos(s).y, r.start.y);
    frames(r.frames);
    EXPECT_NEAR(pos(s).x, r.then.x, 0.01);
    EXPECT_NEAR(pos(s).y, r.then.y, 0.01);
    EXPECT_EQ(s->endedAnimation, r.ended);
    engine.destroy(s->objectPtr());
    frames(1);
  }
}

TEST_F(Slides, WaitsForAnimateAndForTheSlideBeforeIt) {
  // The waiting slide comes first in the scene, so it sees the first one end a frame later.
  auto* second = element("Second", {0, 0}, Side::Right, true);
  auto* first = element("First", {0, 0}, Side::Left, false);
  second->playWhenThisEnds = first;
  frames(30);
  EXPECT_FLOAT_EQ(pos(first).x, -1000) << "not set to act when enabled: waits for Animate";
  EXPECT_FLOAT_EQ(pos(second).x, 1000) << "waits for the first";
  first->Animate();
  frames(15);
  EXPECT_TRUE(first->endedAnimation);
  EXPECT_FALSE(first->enabled()) << "done for good";
  EXPECT_FLOAT_EQ(pos(second).x, 1000);
  frames(15);
  EXPECT_TRUE(second->endedAnimation);
  EXPECT_TRUE(second->enabled()) << "acts again when shown again";

  auto* never = element("Never", {0, 0}, Side::Top, true);
  never->playWhenThisEnds = element("Stuck", {0, 0}, Side::Top, false);
  frames(60);
  EXPECT_FLOAT_EQ(pos(never).y, 500);
}

// A slide holding a counter ends when the counter has counted; a chained slide waits for that. The
// second showing meets a counter that has already finished and ends on arrival.
TEST_F(Slides, ACounterInsideEndsTheSlideOnceAndASecondShowingStillEnds) {
  auto* panel = element("Panel", {0, 0}, Side::Top, true);
  pf::SceneObject* value = obj("Value", panel->objectPtr());
  label(value, "");
  auto* counter = value->addBehaviour<iCountAnimation>();
  counter->originalValue = 100;  // 6 frames of counting
  auto* after = element("After", {0, 0}, Side::Left, true);
  after->playWhenThisEnds = panel;
  panel->slidingAudioSource = sound("Slide");
  panel->playSound = true;

  frames(8);  // 500 units: the eighth frame arrives
  EXPECT_FLOAT_EQ(pos(panel).y, 0);
  EXPECT_TRUE(counter->actNow) << "started on the frame of arrival";
  EXPECT_FALSE(panel->endedAnimation);
  frames(2);
  EXPECT_FLOAT_EQ(pos(after).x, -1000) << "waits while the counter counts";
  frames(5);
  EXPECT_TRUE(counter->endedAnimation);
  EXPECT_TRUE(panel->endedAnimation);
  EXPECT_FALSE(panel->slidingAudioSource->isPlaying());
  frames(16);
  EXPECT_TRUE(after->endedAnimation);

  panel->objectPtr()->setActive(false);
  after->objectPtr()->setActive(false);
  panel->objectPtr()->setActive(true);
  after->objectPtr()->setActive(true);
  EXPECT_FLOAT_EQ(pos(panel).y, 500);
  frames(8);
  EXPECT_TRUE(panel->endedAnimation) << "a finished counter does not hold the slide";
  EXPECT_FALSE(panel->slidingAudioSource->isPlaying()) << "and its sound stops";
  frames(30);
  EXPECT_FLOAT_EQ(pos(after).x, 0);
  EXPECT_TRUE(after->endedAnimation);
}

TEST_F(Slides, BlinkSwitchesOpacityEveryHalfSecondOfScaledTime) {
  pf::SceneObject* hint = obj("Hint", nullptr, false);
  auto* image = hint->addBehaviour<pf::Image>();
  image->color = {1, 0.8f, 0.2f, 1};
  hint->addBehaviour<iBlink>();
  hint->setActive(true);
  struct Step {
    int frames;
    float timeScale;
    float alpha;
  };
  const Step steps[] = {
      {1, 1, 0},  {28, 1, 0}, {2, 1, 1}, {28, 1, 1}, {2, 1, 0}, {120, 0, 0},  // paused: holds
      {31, 1, 1},
  };
  for (const Step& s : steps) {
    engine.setTimeScale(s.timeScale);
    frames(s.frames);
    EXPECT_FLOAT_EQ(image->color.a, s.alpha) << "after " << s.frames << " more frames";
    EXPECT_FLOAT_EQ(image->color.r, 1) << "only the opacity changes";
  }
  hint->get<iBlink>()->StopBlinking();
  frames(60);
  EXPECT_FLOAT_EQ(image->color.a, 1) << "stopped where it was";

  image->color.a = 0.5f;  // in between: left alone
  hint->get<iBlink>()->StartBlinking();
  frames(61);
  EXPECT_FLOAT_EQ(image->color.a, 0.5f);
}
