// Bar meters: what each kind draws for a value, the timing of the bar animations, and the point
// rows.
#include <cmath>
#include <functional>
#include <vector>

#include "fixture.h"
#include "platform/ui/controls.h"
#include "game/ui/PointBar.h"
#include "game/ui/ScaleTween.h"
#include "game/ui/iBar.h"
#include "game/ui/iDetail.h"

namespace {

using playtest::World;
using BarType = iBar::BarType;

// The pointers are borrowed: the engine owns the objects and behaviours, so a Meter is dead once
// its root is destroyed. The text sits on a label of its own, while image and slider share the
// object of the current bar.
struct Meter {
  iBar* bar;
  pf::SceneObject* current;
  pf::SceneObject* max;
  pf::Text* text;
  pf::Image* image;
  pf::Slider* slider;
};

struct Meters : World {
  // A meter whose bars start squashed (y, z = 0.5) so we can see whether a redraw drives them to 1.
  Meter meter(BarType type, float barSpeed = 1) {
    pf::SceneObject* root = obj("Meter");
    pf::SceneObject* cur = obj("Current", root);
    pf::SceneObject* max = obj("Max", root);
    pf::SceneObject* label = obj("Label", root);
    cur->transform().setLocalScale({1, 0.5f, 0.5f});
    max->transform().setLocalScale({1, 0.5f, 0.5f});
    // The braces are evaluated in order, so each entry must stay in line with the field order of
    // Meter. Every meter gets a text, an image and a slider whatever its kind, so a test can also
    // see that a kind leaves the others alone.
    Meter m{root->addBehaviour<iBar>(),
            cur,
            max,
            label->addBehaviour<pf::Text>(),
            cur->addBehaviour<pf::Image>(),
            cur->addBehaviour<pf::Slider>()};
    m.bar->Bars = type;
    m.bar->BarSpeed = barSpeed;
    m.bar->currentBar = cur;
    m.bar->maxBar = max;
    m.bar->barPercentageText = m.text;
    return m;
  }
};

TEST_F(Meters, EachKindDrawsItsValue) {
  // Expected state of one kind after one value. A fill of 1 and a slider of 0 are what a meter
  // shows when its kind does not use them.
  struct Row {
    BarType type;
    float value;
    pf::Vec3 currentScale;  // after every animation has ended
    float maxScaleX;
    const char* text;
    float fill, slider;
  };
  // The scale that meter() starts with. A row expecting it says that this kind never animates the
  // current bar, since a redraw would drive y and z to 1.
  const pf::Vec3 untouched{1, 0.5f, 0.5f};
  const Row rows[] = {
      {BarType::Single, 50, {0.5f, 1, 1}, 1, "", 1, 0},
      {BarType::SingleWithText, 50, {0.5f, 1, 1}, 1, "50 %", 1, 0},
      {BarType::SingleWithText, 45.5f, {0.455f, 1, 1}, 1, "45.5 %", 1, 0},
      {BarType::Single, -20, {-0.2f, 1, 1}, 1, "", 1, 0},  // a mirrored bar, not an error
      {BarType::Doubble, 30, {0.3f, 1, 1}, 0.8f, "", 1, 0},
      {BarType::DoubbleWithText, 100, {1, 1, 1}, 0.8f, "100 %", 1, 0},
      {BarType::Text, 45, untouched, 1, "45 %", 1, 0},
      {BarType::PointBar, 50, untouched, 1, "", 1, 0},
      {BarType::ImageFiller, 25, untouched, 1, "", 0.25f, 0},
      {BarType::Slider, 75, untouched, 1, "", 1, 0.75f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(int(r.type)) + " at " + std::to_string(r.value));
    Meter m = meter(r.type);
    // Only the two-layer kinds draw the maximum: 80 takes their second bar to 0.8, while the other
    // rows expect it to stay at 1.
    m.bar->maxValue = 80;
    m.bar->CurrentValue(r.value);
    frames(150);  // 2.5 s: longer than the slowest layer (2 x BarSpeed)
    pf::Vec3 s = m.current->transform().localScale();
    EXPECT_NEAR(s.x, r.currentScale.x, 1e-5);
    EXPECT_NEAR(s.y, r.currentScale.y, 1e-5);
    EXPECT_NEAR(s.z, r.currentScale.z, 1e-5);
    EXPECT_NEAR(m.max->transform().localScale().x, r.maxScaleX, 1e-5);
    EXPECT_EQ(m.text->text, r.text);
    EXPECT_FLOAT_EQ(m.image->fillAmount, r.fill);
    EXPECT_FLOAT_EQ(m.slider->value, r.slider);
    // The value reads back as it was given, -20 included, for the kinds that draw nothing here
    // too.
    EXPECT_FLOAT_EQ(m.bar->CurrentValue(), r.value);
    // Each row gets a new meter, so no scale or running animation carries over to the next one.
    // The pointers in m must not be used after this.
    engine.destroy(&m.bar->object());
  }
}

// A value over the limit is ignored, not clamped: after 50, a 100.5 leaves 50 on the bar, in the
// text and in the stored value. With BarSpeed 0.5, the 40 frames (0.67 s) are enough for the
// animation to end.
TEST_F(Meters, ValuesAboveHundredAreDroppedWhole) {
  Meter m = meter(BarType::SingleWithText, 0.5f);
  m.bar->CurrentValue(50);
  frames(40);
  for (float v : {100.5f, 101.0f, 250.0f}) {
    m.bar->CurrentValue(v);
    m.bar->MaxValue(v);
    frames(40);
    EXPECT_FLOAT_EQ(m.bar->CurrentValue(), 50);
    // No maximum was ever accepted, so it is still at its initial 0.
    EXPECT_FLOAT_EQ(m.bar->MaxValue(), 0);
    EXPECT_EQ(m.text->text, "50 %");
    EXPECT_NEAR(m.current->transform().localScale().x, 0.5f, 1e-5);
  }
  m.bar->CurrentValue(100);  // the limit itself is drawn: a full bar
  frames(40);
  EXPECT_NEAR(m.current->transform().localScale().x, 1, 1e-5);
}

// Both layers start at 1 and move evenly, but the current one takes twice BarSpeed. On a falling
// value the maximum layer therefore arrives first, at 1 s against 2 s.
TEST_F(Meters, TwoLayerBarLagsTheCurrentLayer) {
  Meter m = meter(BarType::Doubble, 1);
  m.bar->maxValue = 60;
  m.bar->CurrentValue(40);
  frames(30);                                                       // 0.5 s: both on their way
  EXPECT_NEAR(m.max->transform().localScale().x, 0.8f, 1e-4);       // 1 -> 0.6, half way
  EXPECT_NEAR(m.current->transform().localScale().x, 0.85f, 1e-4);  // 1 -> 0.4, a quarter
  frames(30);  // 1 s: the maximum layer has arrived, the current one is half way
  EXPECT_NEAR(m.max->transform().localScale().x, 0.6f, 1e-5);
  EXPECT_NEAR(m.current->transform().localScale().x, 0.7f, 1e-4);
  frames(60);  // 2 s
  EXPECT_NEAR(m.current->transform().localScale().x, 0.4f, 1e-5);
}

// setValue writes the scale only. It neither stores the value nor stops a tween, so the stored 80
// and the drawn 0.3 differ until the tween writes the scale again.
TEST_F(Meters, SetValueScalesAtOnceAndKeepsTheValue) {
  Meter m = meter(BarType::Single);
  m.bar->CurrentValue(80);  // a tween on its way to 0.8 ...
  frames(10);
  m.bar->setValue(30);  // ... and an immediate set: the bar is at 0.3 at once
  EXPECT_NEAR(m.current->transform().localScale().x, 0.3f, 1e-6);
  EXPECT_FLOAT_EQ(m.bar->CurrentValue(), 80);
  // The running animation is not cancelled: it carries on and ends where it was going.
  frames(1);
  EXPECT_GT(m.current->transform().localScale().x, 0.3f);
  frames(90);
  EXPECT_NEAR(m.current->transform().localScale().x, 0.8f, 1e-5);
  // Without an animation running the set stands, y and z kept.
  m.current->transform().setLocalScale({0.5f, 0.7f, 1});
  m.bar->setValue(30);
  // Half a second of frames shows that no leftover animation moves the bar away from 0.3.
  frames(30);
  pf::Vec3 s = m.current->transform().localScale();
  EXPECT_NEAR(s.x, 0.3f, 1e-6);
  EXPECT_FLOAT_EQ(s.y, 0.7f);
}

// Every ordered comparison with NaN is false, so a plain "greater than 100" check would let it
// through to the scale. That is why it is tested beside the values over the limit.
TEST_F(Meters, NaNIsDroppedLikeAValueOver100) {
  Meter m = meter(BarType::SingleWithText);
  m.bar->CurrentValue(40);
  frames(90);
  for (float bad : {std::nanf(""), 100.5f, 101.0f}) {
    m.bar->CurrentValue(bad);
    m.bar->MaxValue(bad);
    // The first two passes hand setValue a NaN, which must leave the scale alone. The last pass
    // gives a valid 40, which draws the 0.4 that is already there, so the checks below fit all
    // three.
    m.bar->setValue(bad == 101.0f ? 40 : std::nanf(""));
    frames(90);
    EXPECT_FLOAT_EQ(m.bar->CurrentValue(), 40) << bad;
    EXPECT_NEAR(m.current->transform().localScale().x, 0.4f, 1e-5) << bad;
    EXPECT_FALSE(std::isnan(m.current->transform().localScale().x));
  }
}

// Points are whole tens with the rest dropped towards zero: 74.6 gives 7, 5 gives 0 and -25 gives
// -2. The limit of 100 does not apply here, as 105 gives 10.
TEST_F(Meters, SetPointBarOnlyLogs) {
  Meter m = meter(BarType::Single);
  for (auto [v, line] : std::vector<std::pair<float, const char*>>{
           {74.6f, "Points = 7"}, {5, "Points = 0"}, {105, "Points = 10"}, {-25, "Points = -2"}}) {
    m.bar->setPointBar(v);
    EXPECT_TRUE(pf::Log::contains(line)) << line;
  }
  EXPECT_NEAR(m.current->transform().localScale().x, 1, 1e-6);
}

// The text is the shortest decimal that names the float, so 33.3f shows no stray digits and 45
// gets no ".0". Rounding sends a half to the even neighbour: 2.5 goes to 2, but 3.5 goes to 4.
TEST(MeterText, ShortestDecimalAndHalvesToEven) {
  EXPECT_EQ(iBar::percentText(45), "45 %");
  EXPECT_EQ(iBar::percentText(45.5f), "45.5 %");
  EXPECT_EQ(iBar::percentText(33.3f), "33.3 %");
  EXPECT_EQ(iBar::percentText(-5), "-5 %");
  for (auto [v, n] :
       std::vector<std::pair<float, int>>{{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {9.6f, 10}, {9.4f, 9}})
    EXPECT_EQ(iBar::roundHalfEven(v), n) << v;
}

TEST_F(Meters, TweenFreezesWhilePausedAndLatestWins) {
  pf::SceneObject* o = obj("Bar");
  pf::ScaleTween::scaleTo(*o, {0, 1, 1}, 1);
  frames(30);
  EXPECT_NEAR(o->transform().localScale().x, 0.5f, 1e-4);
  // At time scale 0 the engine still steps, but the tween gets no time, so 60 frames leave it half
  // way.
  engine.setTimeScale(0);
  frames(60);
  EXPECT_NEAR(o->transform().localScale().x, 0.5f, 1e-4);
  engine.setTimeScale(1);
  pf::ScaleTween::scaleTo(*o, {2, 1, 1}, 0.5f);  // replaces the first: from 0.5 to 2 over 0.5 s
  // 15 frames are 0.25 s, half of the new tween: 0.5 + (2 - 0.5) / 2 = 1.25. It starts from the
  // scale the first tween had reached.
  frames(15);
  EXPECT_NEAR(o->transform().localScale().x, 1.25f, 1e-4);
  frames(60);
  EXPECT_NEAR(o->transform().localScale().x, 2, 1e-6);
  EXPECT_EQ(o->behaviours().size(), 1u);  // one tween behaviour per object, reused
}

// ----------------------------------------------------------------------------------------- iDetail

struct Detail : World {
  // The root is built inactive so that the marks and the kind are in place before the creation
  // hook runs. Marks added after setActive(true) would not be collected by it.
  iDetail* detail(iDetail::DetailType type, int marks) {
    pf::SceneObject* root = obj("Detail", nullptr, false);
    for (int i = 0; i < marks; ++i) obj("Mark " + std::to_string(i), root);
    auto* d = root->addBehaviour<iDetail>();
    d->detailType = type;
    root->setActive(true);  // creation hook collects the marks
    return d;
  }
  // Counts each mark's own active flag, which does not depend on whether its parents are active.
  int shown(iDetail* d) {
    int n = 0;
    for (auto& p : d->points) n += p->activeSelf();
    return n;
  }
};

TEST_F(Detail, PointMarksStandForTenPointsEach) {
  iDetail* d = detail(iDetail::DetailType::PointBar, 10);
  ASSERT_EQ(d->points.size(), 10u);
  for (auto [v, marks] : std::vector<std::pair<float, int>>{
           {100, 10}, {150, 10}, {0, 0}, {74.6f, 7}, {9.6f, 1}, {9.4f, 0}, {25, 2}, {-30, 0}}) {
    d->SetValue(v);
    EXPECT_EQ(shown(d), marks) << v;
  }
  // 35 lights three marks, and they must be the first three, not just any three.
  d->SetValue(35);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(d->points[i]->activeSelf(), i < 3) << i;
}

TEST_F(Detail, BarKindsAnimateAndTextKindsDrawNothing) {
  pf::SceneObject* one = obj("One");
  pf::SceneObject* two = obj("Two");
  auto* label = obj("Label")->addBehaviour<pf::Text>();
  iDetail* d = detail(iDetail::DetailType::DoubbleBarWithText, 0);
  d->barOne = one;
  d->barTwo = two;
  d->textMesh = label;
  d->SetValue(60);
  EXPECT_EQ(label->text, "60 %");
  // The second bar takes 3 s from 1 to 0.6, so at 1.5 s it stands at 0.8.
  frames(90);  // 1.5 s: the first bar is there, the second half way
  EXPECT_NEAR(one->transform().localScale().x, 0.6f, 1e-5);
  EXPECT_NEAR(two->transform().localScale().x, 0.8f, 1e-4);
  frames(90);
  EXPECT_NEAR(two->transform().localScale().x, 0.6f, 1e-5);

  // The kind is looked at on each SetValue, so it can change on a live detail. Had either kind
  // drawn the 20, the bar would be at 0.2 or the label would read "20 %".
  for (auto kind : {iDetail::DetailType::OnlyText, iDetail::DetailType::PointBarWithText}) {
    d->detailType = kind;
    d->SetValue(20);
    frames(200);
    EXPECT_NEAR(one->transform().localScale().x, 0.6f, 1e-5);
    EXPECT_EQ(label->text, "60 %");
  }
  // Setvalue, with a small v, is a separate method: it writes the given text as it is, even while
  // the kind is one for which SetValue draws nothing.
  d->Setvalue("Top speed");
  EXPECT_EQ(label->text, "Top speed");
}

// ---------------------------------------------------------------------------------------- PointBar

TEST_F(World, PointBarNeverShowsTheWholeRow) {
  pf::SceneObject* root = obj("Row");
  for (int i = 0; i < 5; ++i) obj("Mark " + std::to_string(i), root);
  auto* row = root->addBehaviour<PointBar>();
  frames(1);  // start hook collects and hides the marks
  auto shown = [&] {
    std::string s;
    for (auto& p : row->BarPoints) s += p->activeSelf() ? '#' : '.';
    return s;
  };
  EXPECT_EQ(shown(), ".....");
  struct Step {
    const char* what;
    std::function<void()> act;
    int value, empty;
    const char* marks;
  };
  // The steps share one row, so each starts from the state the last one left. Marks and EmptyValue
  // change only when the new value lies strictly between 0 and 5, while setBarValue stores Value
  // regardless. A subtraction is taken only if it is smaller than EmptyValue: 1 < 2 passes, but 2
  // < 1 does not and changes nothing.
  const Step steps[] = {
      {"set 3", [&] { row->setBarValue(3); }, 3, 2, "###.."},
      {"set 5 (whole row: not drawn)", [&] { row->setBarValue(5); }, 5, 2, "###.."},
      {"subtract 1 (< empty 2)", [&] { row->subtractBars(1); }, 4, 1, "####."},
      {"subtract 2 (not < empty 1)", [&] { row->subtractBars(2); }, 4, 1, "####."},
      {"set 0 (kept drawing)", [&] { row->setBarValue(0); }, 0, 1, "####."},
      {"add 2", [&] { row->addBars(2); }, 2, 3, "##..."},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(row->Value, s.value) << s.what;
    EXPECT_EQ(row->EmptyValue, s.empty) << s.what;
    EXPECT_EQ(shown(), s.marks) << s.what;
  }
}

}  // namespace
