/*
 * Rectangles become screen transforms in one forward pass: LayoutTree::layout() sizes the canvas
 * from the window, then derives each node from its parent's finished result. hitTest() reads those
 * results from last to first, so it answers for the latest layout() and not for nodes changed
 * since. panelScales() and panelScaleCap() stand outside the tree and work on RectData alone,
 * assuming a parent that covers the canvas.
 */
#include "platform/ui/rect_layout.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace pf {

// ----------------------------------------------------------------------------------------- Affine2
Affine2 Affine2::rotation(Quat q) {
  if (q == Quat{}) return {};
  // The turned x and y axes become the matrix columns, with z dropped. A half turn about y gives a
  // = -1, a mirrored rect; a quarter turn brings a to about 0, which leaves nothing to invert.
  Vec3 x = q.rotate({1, 0, 0}), y = q.rotate({0, 1, 0});
  return {x.x, x.y, y.x, y.y, 0, 0};
}

// Order matters: translation (10, 0) * scale 2 takes (1, 0) to (12, 0), while the reverse product
// takes it to (22, 0).
Affine2 Affine2::operator*(const Affine2& o) const {
  return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
          b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

bool Affine2::invertible() const { return std::fabs(determinant()) > 1e-12f; }

Affine2 Affine2::inverse() const {
  float det = determinant();
  if (std::fabs(det) <= 1e-12f) return {};
  float id = 1.0f / det;
  Affine2 r{d * id, -b * id, -c * id, a * id, 0, 0};
  // The translation is undone through the inverted matrix: scale 2 with tx 10 inverts to scale 0.5
  // with tx -5.
  r.tx = -(r.a * tx + r.c * ty);
  r.ty = -(r.b * tx + r.d * ty);
  return r;
}

// ------------------------------------------------------------------------------------
// CanvasScaling
float CanvasScaling::scaleFactor(Vec2 windowPx) const {
  // The comparisons are negated so that NaN is caught along with zero and negative sizes, before
  // any division or logarithm.
  if (!(windowPx.x > 0) || !(windowPx.y > 0) || !(reference.x > 0) || !(reference.y > 0))
    return 1.0f;
  if (keepWhole) return std::min(windowPx.x / reference.x, windowPx.y / reference.y);
  float m = clamp01(match);
  // Blending logarithms makes opposite changes cancel. A window twice as wide and half as tall as
  // the reference gives lw = 1 and lh = -1, so match 0.5 yields factor 1, where a plain average
  // would give 1.25.
  float lw = std::log2(windowPx.x / reference.x), lh = std::log2(windowPx.y / reference.y);
  return std::exp2(lw + (lh - lw) * m);
}

Vec2 CanvasScaling::canvasSize(Vec2 windowPx) const {
  float f = scaleFactor(windowPx);
  if (!(windowPx.x > 0) || !(windowPx.y > 0)) return reference;
  return {windowPx.x / f, windowPx.y / f};
}

float panelScaleCap(const RectData& r, Vec2 canvasUnits) {
  // On one axis, with the parent C units long, the rect grown by s spans
  //   [A*C + X - P*S*s, A*C + X + (1-P)*S*s]   (A anchor, X position, P pivot, S size)
  // and stays inside [0, C] while s <= (A*C + X) / (P*S) and s <= (C - A*C - X) / ((1-P)*S).
  // The rect's own scale is left out: it is an animation's (a panel opening), not its size.
  auto axis = [](float aMin, float aMax, float c, float x, float p, float s) {
    // 1e9 means no limit: a stretched or empty axis does not restrain the other one.
    if (aMin != aMax || !(s > 0)) return 1e9f;
    float at = aMin * c + x, cap = 1e9f;
    // With C = 1280, anchor 0, position 200, pivot 0.5 and size 300, the near edge allows 200 /
    // 150 = 1.33 and the far edge 1080 / 150 = 7.2, so the cap is 1.33.
    if (p > 0) cap = std::min(cap, at / (p * s));
    if (p < 1) cap = std::min(cap, (c - at) / ((1 - p) * s));
    return cap;
  };
  Vec2 s = r.sizeDelta;
  float cap = std::min(
      axis(r.anchorMin.x, r.anchorMax.x, canvasUnits.x, r.anchoredPosition.x, r.pivot.x, s.x),
      axis(r.anchorMin.y, r.anchorMax.y, canvasUnits.y, r.anchoredPosition.y, r.pivot.y, s.y));
  // A rect that already sticks out of the canvas has a cap below 1 and keeps its normal size.
  return std::max(1.0f, cap);
}

std::vector<float> panelScales(const std::vector<RectData>& panels, Vec2 units, float wanted) {
  size_t n = panels.size();
  std::vector<float> s(n, 1.0f);
  if (!(wanted > 1)) return s;
  struct Box {
    bool fixed;
    Vec2 at, pivot, size;  // the pivot's place in the parent, in units
  };
  std::vector<Box> boxes(n);
  for (size_t i = 0; i < n; ++i) {
    const RectData& r = panels[i];
    bool fixed = r.anchorMin == r.anchorMax && r.sizeDelta.x > 0 && r.sizeDelta.y > 0;
    boxes[i] = {fixed,
                {r.anchorMin.x * units.x + r.anchoredPosition.x,
                 r.anchorMin.y * units.y + r.anchoredPosition.y},
                r.pivot,
                r.sizeDelta};
    if (fixed) s[i] = std::min(wanted, panelScaleCap(r, units));
  }
  // On one axis, a left of b: they stay apart while a.at + (1-a.p)*a.S*t <= b.at - b.p*b.S*t.
  auto apartUpTo = [](float aAt, float aP, float aS, float bAt, float bP, float bS) {
    // Ordered by pivot position, so the formula can take a as the left or lower one.
    if (aAt > bAt) {
      std::swap(aAt, bAt);
      std::swap(aP, bP);
      std::swap(aS, bS);
    }
    float reach = (1 - aP) * aS + bP * bS;
    // The small tolerance lets panels that just touch count as apart despite rounding.
    if (bAt - aAt < reach - 1e-3f) return -1.0f;  // they overlap on this axis at 100%
    // Two panels 100 wide with centred pivots at 0 and 150 have a reach of 100 and stay apart up
    // to 1.5.
    return reach > 0 ? (bAt - aAt) / reach : 1e9f;
  };
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) {
      const Box &a = boxes[i], &b = boxes[j];
      if (!a.fixed || !b.fixed) continue;
      // A gap on one axis is enough to keep two boxes apart, so the more generous axis decides.
      // The result is negative only when they overlap on both.
      float t = std::max(apartUpTo(a.at.x, a.pivot.x, a.size.x, b.at.x, b.pivot.x, b.size.x),
                         apartUpTo(a.at.y, a.pivot.y, a.size.y, b.at.y, b.pivot.y, b.size.y));
      if (t < 0) continue;  // overlapping by design (a label over a picture)
      t = std::max(t, 1.0f);
      // Both take the limit t, and later pairs can only lower a scale, so pairs already handled
      // stay apart.
      s[i] = std::min(s[i], t);
      s[j] = std::min(s[j], t);
    }
  return s;
}

// ---------------------------------------------------------------------------------------- RectData
RectData RectData::stretch(float left, float bottom, float right, float top) {
  RectData r;
  r.anchorMin = {0, 0};
  r.anchorMax = {1, 1};
  r.pivot = {0.5f, 0.5f};
  // The anchors already span the parent, so the size is a negative difference. In a parent 200
  // wide, left 10 and right 30 give sizeDelta -40 and position -10: a rect 160 wide from 10 to
  // 170.
  r.sizeDelta = {-(left + right), -(bottom + top)};
  r.anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f};
  return r;
}

RectData RectData::at(Vec2 anchor, Vec2 position, Vec2 size) {
  RectData r;
  r.anchorMin = r.anchorMax = anchor;
  r.anchoredPosition = position;
  r.sizeDelta = size;
  return r;
}

// ------------------------------------------------------------------------------------ ComputedRect
std::array<Vec2, 4> ComputedRect::screenCorners() const {
  return {toScreen.apply(min), toScreen.apply({min.x, max.y}), toScreen.apply(max),
          toScreen.apply({max.x, min.y})};
}

void ComputedRect::screenBounds(Vec2& lo, Vec2& hi) const {
  auto c = screenCorners();
  lo = hi = c[0];
  for (Vec2 p : c) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
}

bool ComputedRect::containsScreenPoint(Vec2 p) const {
  if (!toScreen.invertible()) return false;
  // Testing in local units follows the true shape of a turned rect, not its screen bounds. Points
  // on the edges count as inside.
  Vec2 l = toScreen.inverse().apply(p);
  return l.x >= min.x && l.x <= max.x && l.y >= min.y && l.y <= max.y;
}

ComputedRect layoutCanvas(const CanvasScaling& scaler, Vec2 windowPx) {
  ComputedRect r;
  float f = scaler.scaleFactor(windowPx);
  r.toScreen = Affine2::scale({f, f});
  r.min = {0, 0};
  r.max = scaler.canvasSize(windowPx);
  return r;
}

ComputedRect layoutChild(const ComputedRect& parent, const RectData& rd) {
  Vec2 psize = parent.size();
  // Anchors are measured from parent.min because the parent's local origin is its pivot. For a
  // parent 200 wide with a centred pivot, anchor 1 lands at -100 + 200 = 100.
  Vec2 aMin{parent.min.x + rd.anchorMin.x * psize.x, parent.min.y + rd.anchorMin.y * psize.y};
  Vec2 aMax{parent.min.x + rd.anchorMax.x * psize.x, parent.min.y + rd.anchorMax.y * psize.y};
  Vec2 size = (aMax - aMin) + rd.sizeDelta;
  // The anchors' reference point is where the pivot would sit with a zero anchored position.
  Vec2 ref{aMin.x + (aMax.x - aMin.x) * rd.pivot.x, aMin.y + (aMax.y - aMin.y) * rd.pivot.y};
  Vec2 pivotPos = ref + rd.anchoredPosition;

  ComputedRect r;
  r.min = {-rd.pivot.x * size.x, -rd.pivot.y * size.y};
  r.max = {(1 - rd.pivot.x) * size.x, (1 - rd.pivot.y) * size.y};
  // Applied right to left: scale and rotate about the pivot at the origin, then move the pivot
  // into place. Another order would scale or turn the offset as well.
  Affine2 local = Affine2::translation(pivotPos) * Affine2::rotation(rd.localRotation) *
                  Affine2::scale({rd.localScale.x, rd.localScale.y});
  r.toScreen = parent.toScreen * local;
  return r;
}

// -------------------------------------------------------------------------------------- LayoutTree
int LayoutTree::add(const LayoutNode& n) {
  // This order is what lets layout() read a parent's rect and visibility in the same pass that
  // writes them.
  assert(n.parent < int(nodes_.size()) && "LayoutTree: add a parent before its children");
  nodes_.push_back(n);
  return int(nodes_.size()) - 1;
}

void LayoutTree::clear() {
  nodes_.clear();
  rects_.clear();
  visible_.clear();
}

void LayoutTree::layout(const CanvasScaling& scaler, Vec2 windowPx) {
  canvas_ = layoutCanvas(scaler, windowPx);
  rects_.resize(nodes_.size());
  visible_.resize(nodes_.size());
  for (size_t i = 0; i < nodes_.size(); ++i) {
    const LayoutNode& n = nodes_[i];
    const ComputedRect& p = n.parent < 0 ? canvas_ : rects_[size_t(n.parent)];
    rects_[i] = layoutChild(p, n.rect);
    visible_[i] = n.active && (n.parent < 0 || visible_[size_t(n.parent)]);
  }
}

int LayoutTree::hitTest(Vec2 screenPx) const {
  // Runs over rects_, so before the first layout() nothing is hit. The decrement inside the test
  // keeps the unsigned index from wrapping below 0.
  for (size_t i = rects_.size(); i-- > 0;)
    if (visible_[i] && nodes_[i].raycastTarget && rects_[i].containsScreenPoint(screenPx))
      return int(i);
  return -1;
}

}  // namespace pf
