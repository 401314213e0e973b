// Canvas and rectangle layout: where every UI rectangle lands on screen.
//
// Sections: Affine2 | CanvasScaling | RectData | ComputedRect | LayoutTree
//
// Units: the canvas is laid out in layout units at a reference size (1280x720) and scaled to the
// window; screen positions are window pixels with x to the right and y up, origin bottom-left,
// the same frame pointer events use. Nothing here needs the engine or a GL context, so headless
// runs lay out and hit-test exactly as windowed ones.
#pragma once

#include <array>
#include <vector>

#include "platform/misc/math.h"

namespace pf {

// ----------------------------------------------------------------------------------------- Affine2
// p' = (a*x + c*y + tx, b*x + d*y + ty): a 2D rotation/scale/shear plus translation.
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static Affine2 translation(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static Affine2 scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
  // The rotation as seen on screen: a 3D rotation projected onto the x/y plane, so a turn about z
  // rotates the rect and a turn about x or y foreshortens or mirrors it.
  static Affine2 rotation(Quat q);

  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Vec2 applyDir(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  Affine2 operator*(const Affine2& o) const;  // this after o
  float determinant() const { return a * d - b * c; }
  bool invertible() const;
  Affine2 inverse() const;  // identity when not invertible
};

// ------------------------------------------------------------------------------------
// CanvasScaling Scales the reference layout with the window. `match` blends between following the
// width (0) and the height (1) geometrically, so 0.5 keeps a fair size on both wide and tall
// windows.
//
// keepWhole (the default) instead scales by the smaller of the two ratios, so the whole reference
// rect always fits in the window: on a window of another shape the canvas grows along the longer
// side and no panel laid out for the reference size is cut off or overlaps its neighbours.
struct CanvasScaling {
  Vec2 reference{1280, 720};
  float match = 0.5f;
  bool keepWhole = true;

  float scaleFactor(Vec2 windowPx) const;
  Vec2 canvasSize(Vec2 windowPx) const;  // layout units that cover the window
};

// ---------------------------------------------------------------------------------------- RectData
// A rectangle relative to its parent's rectangle. Anchors are fractions of the parent's size; when
// min and max differ on an axis the rect stretches with the parent there. The pivot (fractions of
// the rect's own size) is the point placed at anchoredPosition from the anchors' reference point,
// and the point it rotates and scales about.
struct RectData {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};
  Quat localRotation{};
  Vec3 localScale{1, 1, 1};

  // Helpers for authoring by hand (tests, generated menus).
  static RectData stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
  static RectData at(Vec2 anchor, Vec2 position, Vec2 size);
};

// ------------------------------------------------------------------------------------ ComputedRect
struct ComputedRect {
  Affine2 toScreen;  // local layout units -> screen pixels
  Vec2 min, max;     // the rect in its own local units (the pivot is the origin)

  Vec2 size() const { return max - min; }
  Vec2 screenPosition() const { return toScreen.apply({0, 0}); }  // the pivot on screen
  Vec2 screenCenter() const { return toScreen.apply((min + max) * 0.5f); }
  // Corners on screen: bottom-left, top-left, top-right, bottom-right.
  std::array<Vec2, 4> screenCorners() const;
  void screenBounds(Vec2& lo, Vec2& hi) const;
  bool containsScreenPoint(Vec2 p) const;  // false for a rect scaled to nothing
  Vec2 screenToLocal(Vec2 p) const { return toScreen.inverse().apply(p); }
};

// The canvas itself: covers the window, (0, 0) at its bottom-left corner in layout units.
ComputedRect layoutCanvas(const CanvasScaling& scaler, Vec2 windowPx);
ComputedRect layoutChild(const ComputedRect& parent, const RectData& rect);

// The player's UI scale works on panels: the fixed-size rects on a canvas (or on full-screen
// layers over it), each grown about its own pivot. This is the largest extra scale (at least 1)
// at which such a rect, on a full-canvas parent `canvasUnits` long, still lies wholly inside it
// (its sizeDelta counts, not its local scale).
float panelScaleCap(const RectData& rect, Vec2 canvasUnits);
// The extra scales for a group of sibling panels (the same order): each as large as `wanted`
// allows, capped by the window, and two panels that are apart at 100% are kept apart (both shrink
// to the scale at which they would touch). A rect stretched on an axis takes 1 and is not spaced.
std::vector<float> panelScales(const std::vector<RectData>& panels, Vec2 canvasUnits, float wanted);
// A rect stretched on both axes is a layer: its children are panels too.
inline bool isLayer(const RectData& r) {
  return r.anchorMin.x != r.anchorMax.x && r.anchorMin.y != r.anchorMax.y;
}

// -------------------------------------------------------------------------------------- LayoutTree
// A flat tree in draw order: parents before children, siblings in order, so a later node is drawn
// over an earlier one. The UI system builds one per frame from the scene; tests build one by hand.
struct LayoutNode {
  RectData rect;
  int parent = -1;     // -1: a child of the canvas
  bool active = true;  // inactive hides the node and everything under it
  bool raycastTarget = false;
};

class LayoutTree {
 public:
  int add(const LayoutNode& n);  // returns the index; the parent must be added first
  LayoutNode& node(int i) { return nodes_[size_t(i)]; }
  size_t size() const { return nodes_.size(); }
  void clear();

  void layout(const CanvasScaling& scaler, Vec2 windowPx);
  const ComputedRect& rect(int i) const { return rects_[size_t(i)]; }
  const ComputedRect& canvas() const { return canvas_; }
  bool visible(int i) const { return visible_[size_t(i)]; }  // active here and in every parent

  // The top-most visible raycast target under a screen point, or -1.
  int hitTest(Vec2 screenPx) const;

 private:
  std::vector<LayoutNode> nodes_;
  std::vector<ComputedRect> rects_;
  std::vector<bool> visible_;
  ComputedRect canvas_;
};

}  // namespace pf
