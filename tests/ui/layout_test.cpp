// Canvas scaling, rect layout and hit testing, without the engine.
#include <gtest/gtest.h>

#include "platform/ui/rect_layout.h"

using namespace pf;

namespace {
void expectVec(Vec2 got, Vec2 want, const char* what, float tol = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, tol) << what << " x";
  EXPECT_NEAR(got.y, want.y, tol) << what << " y";
}
const CanvasScaling kScaler;  // 1280x720, match 0.5
}  // namespace

TEST(Canvas, ScalesWithTheWindow) {
  struct Row {
    Vec2 window;
    bool keepWhole;
    float match, factor;
  };
  const Row rows[] = {
      {{1280, 720}, false, 0.5f, 1.0f},
      {{2560, 1440}, false, 0.5f, 2.0f},
      {{640, 360}, false, 0.5f, 0.5f},
      {{2560, 720}, false, 0.5f, 1.41421f},
      {{2560, 720}, false, 0.0f, 2.0f},
      {{2560, 720}, false, 1.0f, 1.0f},
      {{0, 720}, false, 0.5f, 1.0f} /* a minimised window keeps the reference */,
      // Keeping the reference rect whole: the smaller ratio, whatever the window's shape.
      {{1280, 720}, true, 0.5f, 1.0f},
      {{1920, 1080}, true, 0.5f, 1.5f},
      {{800, 600}, true, 0.5f, 0.625f},
      {{2560, 720}, true, 0.5f, 1.0f},
      {{720, 1280}, true, 0.5f, 0.5625f},
      {{0, 720}, true, 0.5f, 1.0f},
  };
  for (const Row& r : rows) {
    CanvasScaling s;
    s.match = r.match;
    s.keepWhole = r.keepWhole;
    EXPECT_NEAR(s.scaleFactor(r.window), r.factor, 1e-4f)
        << r.window.x << "x" << r.window.y << " match " << r.match << " whole " << r.keepWhole;
    if (r.keepWhole && r.window.x > 0) {
      Vec2 c = s.canvasSize(r.window);
      EXPECT_GE(c.x, 1280 - 1e-2f);
      EXPECT_GE(c.y, 720 - 1e-2f);
    }
  }
  // The canvas always covers the window exactly.
  Vec2 size = kScaler.canvasSize({2560, 720});
  EXPECT_NEAR(size.x * kScaler.scaleFactor({2560, 720}), 2560, 1e-2f);
  EXPECT_NEAR(size.y * kScaler.scaleFactor({2560, 720}), 720, 1e-2f);
}

TEST(RectLayout, AnchorsPivotsAndOffsets) {
  // A 1280x720 window: one layout unit is one pixel, so expectations read as screen pixels.
  ComputedRect canvas = layoutCanvas(kScaler, {1280, 720});
  struct Row {
    const char* what;
    RectData rect;
    Vec2 lo, hi, pivotOnScreen;
  };
  RectData topRight = RectData::at({1, 1}, {-20, -10}, {100, 50});
  topRight.pivot = {1, 1};
  RectData bottomLeftPivot = RectData::at({0.5f, 0.5f}, {0, 0}, {200, 100});
  bottomLeftPivot.pivot = {0, 0};
  RectData stretchX;
  stretchX.anchorMin = {0, 0};
  stretchX.anchorMax = {1, 0};
  stretchX.pivot = {0.5f, 0};
  stretchX.sizeDelta = {-40, 80};
  stretchX.anchoredPosition = {0, 10};
  const Row rows[] = {
      {"centred",
       RectData::at({0.5f, 0.5f}, {0, 0}, {100, 50}),
       {590, 335},
       {690, 385},
       {640, 360}},
      {"offset from centre",
       RectData::at({0.5f, 0.5f}, {100, -50}, {100, 50}),
       {690, 285},
       {790, 335},
       {740, 310}},
      {"top-right corner, pivot in its corner", topRight, {1160, 660}, {1260, 710}, {1260, 710}},
      {"pivot bottom-left at the centre", bottomLeftPivot, {640, 360}, {840, 460}, {640, 360}},
      {"full stretch with margins",
       RectData::stretch(10, 20, 30, 40),
       {10, 20},
       {1250, 680},
       {630, 350}},
      {"stretched along the bottom", stretchX, {20, 10}, {1260, 90}, {640, 10}},
  };
  for (const Row& r : rows) {
    ComputedRect c = layoutChild(canvas, r.rect);
    Vec2 lo, hi;
    c.screenBounds(lo, hi);
    expectVec(lo, r.lo, r.what);
    expectVec(hi, r.hi, r.what);
    expectVec(c.screenPosition(), r.pivotOnScreen, r.what);
  }
}

TEST(RectLayout, ChildrenFollowParentScaleRotationAndWindowSize) {
  // A 200x100 panel at the centre, a 20x20 child anchored in its top-right corner.
  RectData panel = RectData::at({0.5f, 0.5f}, {0, 0}, {200, 100});
  RectData child = RectData::at({1, 1}, {0, 0}, {20, 20});

  ComputedRect big = layoutCanvas(kScaler, {2560, 1440});  // twice the reference
  ComputedRect c = layoutChild(layoutChild(big, panel), child);
  expectVec(c.screenPosition(), {(640 + 100) * 2, (360 + 50) * 2}, "window twice the size");
  EXPECT_NEAR(c.size().x, 20, 1e-4f) << "sizes stay in layout units";

  ComputedRect canvas = layoutCanvas(kScaler, {1280, 720});
  panel.localScale = {2, 0.5f, 1};
  c = layoutChild(layoutChild(canvas, panel), child);
  expectVec(c.screenPosition(), {640 + 200, 360 + 25}, "parent scale moves and sizes the child");
  Vec2 lo, hi;
  c.screenBounds(lo, hi);
  expectVec(hi - lo, {40, 10}, "parent scale");

  panel.localScale = {1, 1, 1};
  panel.localRotation = Quat::euler(0, 0, 90);  // counter-clockwise on screen
  c = layoutChild(layoutChild(canvas, panel), child);
  expectVec(c.screenPosition(), {640 - 50, 360 + 100}, "rotated parent carries the corner round");
}

TEST(RectLayout, HitTestsTheRotatedShapeNotItsBounds) {
  ComputedRect canvas = layoutCanvas(kScaler, {1280, 720});
  RectData r = RectData::at({0.5f, 0.5f}, {0, 0}, {100, 100});
  r.localRotation = Quat::euler(0, 0, 45);
  ComputedRect c = layoutChild(canvas, r);
  EXPECT_TRUE(c.containsScreenPoint({640, 360 + 69}));  // inside the diamond's top tip (70.7)
  EXPECT_FALSE(c.containsScreenPoint({640 + 48, 360 + 48})) << "a corner of the unrotated square";
  r.localScale = {0, 1, 1};
  EXPECT_FALSE(layoutChild(canvas, r).containsScreenPoint({640, 360}))
      << "scaled to nothing: never hit";
}

TEST(LayoutTree, HitTestPicksTheTopMostVisibleTarget) {
  // canvas
  //   back   (full screen, target)
  //     button (centre 200x100, target)
  //       icon (centre 50x50, not a target)
  //   cover  (left half, target; drawn after back and its children)
  //   hidden (full screen, target, inactive)
  LayoutTree t;
  LayoutNode back{RectData::stretch(), -1, true, true};
  int iBack = t.add(back);
  int iButton = t.add({RectData::at({0.5f, 0.5f}, {0, 0}, {200, 100}), iBack, true, true});
  t.add({RectData::at({0.5f, 0.5f}, {0, 0}, {50, 50}), iButton, true, false});
  RectData left = RectData::stretch();
  left.anchorMax = {0.5f, 1};
  int iCover = t.add({left, -1, true, true});
  t.add({RectData::stretch(), -1, false, true});
  t.layout(kScaler, {1280, 720});

  struct Row {
    Vec2 at;
    int expected;
    const char* what;
  };
  const Row rows[] = {
      {{700, 360}, iButton, "the child over its parent; the icon is no target"},
      {{1000, 600}, iBack, "the parent outside the child"},
      {{600, 360}, iCover, "a later sibling covers the button's left part"},
      {{640, 360}, iCover, "edges count as inside"},
      {{-5, 360}, -1, "off the canvas"},
  };
  for (const Row& r : rows) EXPECT_EQ(t.hitTest(r.at), r.expected) << r.what;

  t.node(iBack).active = false;
  t.layout(kScaler, {1280, 720});
  EXPECT_FALSE(t.visible(iButton)) << "an inactive parent hides its children";
  EXPECT_EQ(t.hitTest({700, 360}), -1);
}

// The player's UI scale grows each panel about its pivot, as far as it stays inside the canvas.
TEST(Canvas, UserScaleIsCappedWhereAPanelWouldLeaveTheWindow) {
  const Vec2 canvas{1280, 720};
  struct Row {
    const char* what;
    RectData rect;
    float cap;
  };
  const Row rows[] = {
      {"centred 520x520", RectData::at({0.5f, 0.5f}, {0, 0}, {520, 520}), 720.0f / 520},
      {"centred, moved up 100", RectData::at({0.5f, 0.5f}, {0, 100}, {400, 200}), 2.6f},
      {"bottom-right corner button", RectData::at({1, 0}, {-60, 60}, {84, 84}), 60.0f / 42},
      {"top-left 80 wide, 60 in", RectData::at({0, 1}, {60, -50}, {80, 80}), 50.0f / 40},
      {"bigger than the window: never below 100%", RectData::at({0.5f, 0.5f}, {0, 0}, {1400, 800}),
       1.0f},
      {"stretched: no cap", RectData::stretch(), 1e9f},
  };
  for (const Row& r : rows)
    EXPECT_NEAR(panelScaleCap(r.rect, canvas), r.cap, r.cap * 1e-4f) << r.what;
  // A bar across the top, stretched sideways: only its height counts.
  RectData bar = RectData::at({0, 1}, {0, -40}, {0, 80});
  bar.anchorMax = {1, 1};
  EXPECT_NEAR(panelScaleCap(bar, canvas), 1.0f, 1e-4f);
  EXPECT_FALSE(isLayer(bar));
  EXPECT_TRUE(isLayer(RectData::stretch()));

  // Neighbours that are apart at 100% stay apart: both stop where they would touch; a label over a
  // picture (overlapping by design) does not hold the picture back.
  RectData gear = RectData::at({1, 0}, {-60, 60}, {84, 84});
  RectData options = RectData::at({1, 0}, {-240, 60}, {190, 72});
  RectData card = RectData::at({0.5f, 0.5f}, {0, 0}, {200, 100});
  RectData caption = RectData::at({0.5f, 0.5f}, {0, 0}, {100, 50});
  std::vector<float> s = panelScales({gear, options, card, caption}, canvas, 1.5f);
  float touch = (240.0f - 60) / (95 + 42);  // centres 180 apart, half widths 95 and 42
  EXPECT_NEAR(s[0], touch, 1e-4f);
  EXPECT_NEAR(s[1], touch, 1e-4f);
  EXPECT_NEAR(s[2], 1.5f, 1e-4f);
  EXPECT_NEAR(s[3], 1.5f, 1e-4f);
  EXPECT_EQ(panelScales({gear, card}, canvas, 1.0f), (std::vector<float>{1, 1}));
}
