// The draw list reaches the renderer's 2D layer (recording needs no GL context). Built only when
// the renderer is part of the build.
#include <gtest/gtest.h>

#include "platform/render/canvas.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/ui_draw.h"

using namespace pf;

TEST(UiDraw, EveryDrawItemIsRecorded) {
  UiDrawList list;
  UiDrawItem quad;
  quad.center = {640, 360};
  quad.size = {200, 80};
  quad.sprite = "no-such-sprite";  // falls back to a plain quad
  UiDrawItem ring = quad;
  ring.fill = 3;
  ring.fillAmount = 0.5f;
  UiDrawItem empty = quad;
  empty.fill = 1;
  empty.fillAmount = 0;  // nothing to draw
  UiDrawItem label;
  label.kind = UiDrawItem::Kind::Text;
  label.center = {640, 360};
  label.size = {400, 60};
  label.text = "Go";
  list.items = {quad, ring, empty, label};

  Canvas2D canvas;
  canvas.begin({1280, 720}, 1280, 720);
  drawUiList(list, canvas);
  EXPECT_EQ(canvas.quadCount(), 2u + 2u) << "two quads and one quad per glyph";
}
TEST(UiDraw, LabelsCanMeasureWithTheRenderersFonts) {
  useRendererTextMetrics();
  Vec2 wide = textMeasurer().measure(u"WWWW", 20, false, 0),
       narrow = textMeasurer().measure(u"iiii", 20, false, 0);
  EXPECT_GT(wide.x, narrow.x * 1.5f) << "real glyph widths, not one width for all";
  setTextMeasurer(nullptr);
}
