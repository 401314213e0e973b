// Kept apart from the controls on purpose: this file sees only the renderer's 2D types and the
// neutral draw list.

#include "platform/ui/ui_draw.h"

#include "platform/render/canvas.h"
#include "platform/render/render_system.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/ui_system.h"

namespace pf {

namespace {
class RendererTextMeasurer : public TextMeasurer {
 public:
  Vec2 measure(std::u16string_view text, float size, bool bold, float wrapWidth) const override {
    return measureText(text, size, bold, wrapWidth);
  }
  float lineHeight(float size, bool bold) const override {
    return Fonts::get(bold).lineHeight(size);
  }
};
}  // namespace

void useRendererTextMetrics() {
  // A function-local static lives until the program ends, so the pointer handed to setTextMeasurer
  // stays valid. Calling this again registers the same object.
  static const RendererTextMeasurer measurer;
  setTextMeasurer(&measurer);
}

void drawUiWithRenderer(Engine& engine, RenderSystem& rs) {
  UiSystem* ui = engine.system<UiSystem>();
  if (!ui) return;
  useRendererTextMetrics();
  RenderSystem* r = &rs;
  // Replaces whatever onDraw held before. The lambda keeps a bare pointer to the render system, so
  // rs must outlive the hook or the hook must be cleared first.
  ui->onDraw = [r](const UiDrawList& list) {
    r->canvas().begin(list.canvasSize, r->frameWidth(), r->frameHeight());
    drawUiList(list, r->canvas());
  };
}

void drawUiList(const UiDrawList& list, Canvas2D& canvas) {
  // Clipped items come in runs (a map's items); one clip serves the run.
  bool clipping = false;
  Vec2 clipMin, clipSize;
  for (const UiDrawItem& it : list.items) {
    // The clip in force ends at an unclipped item or at one with another rectangle. For clips A,
    // A, B the calls are push A, pop, push B, and the pop after the loop.
    if (clipping && (!it.clipped || it.clipMin != clipMin || it.clipSize != clipSize)) {
      canvas.popClip();
      clipping = false;
    }
    if (it.clipped && !clipping) {
      canvas.pushClip(Rect{it.clipMin.x, it.clipMin.y, it.clipSize.x, it.clipSize.y});
      clipping = true;
      clipMin = it.clipMin, clipSize = it.clipSize;
    }
    // Items carry a centre and the canvas wants a corner: centre (100, 50) with size (40, 20)
    // gives a box at (80, 40).
    Rect box{it.center.x - it.size.x * 0.5f, it.center.y - it.size.y * 0.5f, it.size.x, it.size.y};
    if (it.kind == UiDrawItem::Kind::Quad) {
      Quad2D q;
      q.rect = box;
      q.color = it.color;
      q.rotation = it.rotation;
      q.pivot = it.pivot;
      q.outline = it.outline;
      q.uvMin = it.uvMin;
      q.uvMax = it.uvMax;
      // The atlas is asked first and the built-in sprite names second. A name neither knows leaves
      // the quad with its default sprite.
      if (!it.sprite.empty()) {
        if (auto id = UiAtlas::shared().findSprite(it.sprite))
          q.sprite = *id;
        else if (auto s = spriteFromName(it.sprite))
          q.sprite = spriteId(*s);
        if (q.sprite != spriteId(Sprite::White))
          q.sliced = UiAtlas::shared().sprite(q.sprite).border > 0;
      }
      static const FillMethod fills[] = {FillMethod::None, FillMethod::Horizontal,
                                         FillMethod::Vertical, FillMethod::Radial360};
      // A fill number outside 0 to 3 is drawn unfilled instead of reading past the table.
      q.fill = fills[(it.fill >= 0 && it.fill <= 3) ? it.fill : 0];
      q.fillAmount = it.fillAmount;
      q.fillOrigin = it.fillOrigin;
      q.fillClockwise = it.fillClockwise;
      canvas.drawQuad(q);
    } else {
      TextStyle st;
      st.size = it.fontSize;
      st.bold = it.bold;
      st.color = it.color;
      // 0 and 2 pick the two ends, and any other number means centred; the vertical case below
      // works the same way.
      st.align = it.align == 0 ? HAlign::Left : it.align == 2 ? HAlign::Right : HAlign::Center;
      st.valign = it.valign == 0 ? VAlign::Top : it.valign == 2 ? VAlign::Bottom : VAlign::Middle;
      st.wrap = it.wrap;
      canvas.drawText(it.text, box, st);
    }
  }
  // No later item closes a run that reaches the end of the list, so its clip is popped here to
  // keep pushes and pops paired.
  if (clipping) canvas.popClip();
}

}  // namespace pf
