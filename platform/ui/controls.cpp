/*
 * Computes where UI rectangles stand on a canvas, how far panels may grow under the user's UI
 * scale, and how buttons, toggles, sliders, scrollbars and text fields change state. Layout runs
 * from the nearest canvas downwards, each rect computed from its parent's, with the user scale
 * applied at the first object on the way that is not a full-screen layer. Growth is judged from
 * authored positions, so an animation in progress does not alter the limits. Value controls follow
 * one order: reject or clamp the input, store it, refresh the visuals, then fire the event, so
 * listeners see the finished state. The canvas list and the user scale are shared by all canvases.
 */
#include "platform/ui/controls.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/registry_fields.h"
#include "platform/ui/text_measure.h"

namespace pf {

// ------------------------------------------------------------------------------------------ Canvas
namespace {
Vec2 windowSize() {
  Engine* e = Engine::currentPtr();
  // Without an engine, layout still gets a usable size instead of dereferencing null.
  if (!e) return {1280, 720};
  return {float(e->input().windowWidth()), float(e->input().windowHeight())};
}
float g_userScale = 1;
// Checked handles: a canvas freed without a disable hook (an engine torn down) reads as empty.
std::vector<Ref<Canvas>>& canvasList() {
  static std::vector<Ref<Canvas>> list;
  return list;
}
}  // namespace
// Prunes the shared list before handing out raw pointers, so each is live at the moment of return.
// The order is that of enabling, not sortOrder. A canvas dropped here comes back only through
// onEnable.
std::vector<Canvas*> Canvas::activeCanvases() {
  auto& l = canvasList();
  std::erase_if(l, [](const Ref<Canvas>& c) { return !c || !c->isActiveAndEnabled(); });
  std::vector<Canvas*> out;
  for (auto& c : l) out.push_back(c.get());
  return out;
}
void Canvas::onEnable() {
  auto& l = canvasList();
  // Enabling twice must not list a canvas twice, or callers would handle it twice.
  for (auto& c : l)
    if (c == this) return;
  l.push_back(this);
}
void Canvas::onDisable() {
  std::erase_if(canvasList(), [this](const Ref<Canvas>& c) { return !c || c == this; });
}

void Canvas::setUserScale(float s) {
  // The scale only enlarges: 0.8 becomes 1 and 2 becomes 1.5. The finite test comes first because
  // clamp would let NaN through, and every later comparison with the scale would then fail.
  g_userScale = std::isfinite(s) ? std::clamp(s, 1.0f, 1.5f) : 1.0f;
}
float Canvas::userScale() { return g_userScale; }

void Canvas::describe(ClassBuilder<Canvas>& c) {
  c.field("referenceSize", &Canvas::referenceSize);
  c.field("match", &Canvas::match);
  c.field("keepWhole", &Canvas::keepWhole);
  c.field("sortOrder", &Canvas::sortOrder);
}
PF_REGISTER(Canvas)

// ----------------------------------------------------------------------------------- RectTransform
SceneObject* createRectChild(SceneObject* parent, const char* name, const RectData& r) {
  SceneObject* o = parent->createChild(name);
  auto* rt = o->addBehaviour<RectTransform>();
  rt->anchorMin = r.anchorMin;
  rt->anchorMax = r.anchorMax;
  rt->pivot = r.pivot;
  rt->anchoredPosition = r.anchoredPosition;
  rt->sizeDelta = r.sizeDelta;
  return o;
}

RectData RectTransform::layoutData() const {
  RectData d;
  d.anchorMin = anchorMin;
  d.anchorMax = anchorMax;
  d.pivot = pivot;
  d.anchoredPosition = anchoredPosition;
  d.sizeDelta = sizeDelta;
  const Transform& t = object().transform();
  Quat own = t.localRotation();
  // The rect's own z rotation is combined with the transform's rather than replacing it, and the
  // scales below are multiplied likewise: 2 here and 0.5 on the transform give 1.
  if (rotation != 0) own = Quat::axisAngle({0, 0, 1}, rotation) * own;
  d.localRotation = own;
  Vec3 s = t.localScale();
  d.localScale = {scale.x * s.x, scale.y * s.y, 1};
  return d;
}

void RectTransform::onCreate() {
  // The authored position is captured once. Later moves of anchoredPosition, by a clip for
  // example, leave home_ alone, which keeps the growth limits steady while a panel slides.
  if (!homeKnown_) home_ = anchoredPosition;
  homeKnown_ = true;
}

// Only the position is the authored one; rotation and scale are still the current values, so
// callers that measure at 100% reset both. Before onCreate has run, the current position stands
// in.
RectData RectTransform::homeData() const {
  RectData d = layoutData();
  if (homeKnown_) d.anchoredPosition = home_;
  return d;
}

namespace {
// Widens lo..hi (in the panel's own units, its pivot at the origin) over what its children draw
// at their authored places and sizes, however deep.
void growOverChildren(const SceneObject& o, const ComputedRect& r, Vec2& lo, Vec2& hi) {
  for (auto& child : o.children()) {
    // Skipping a child skips its whole subtree, so nothing under a hidden object, a nested canvas
    // or an object without a RectTransform widens the panel.
    if (!child->activeSelf() || child->get<Canvas>()) continue;
    const RectTransform* rt = child->get<RectTransform>();
    if (!rt) continue;
    RectData d = rt->homeData();
    d.localRotation = {};
    d.localScale = {1, 1, 1};  // an animation's, not the child's size
    ComputedRect c = layoutChild(r, d);
    // Only images and labels widen the bounds. A plain holder adds nothing itself, but the
    // recursion below still looks inside it.
    if (child->get<Image>() || child->get<Text>()) {
      Vec2 a, b;
      c.screenBounds(a, b);
      lo = {std::min(lo.x, a.x), std::min(lo.y, a.y)};
      hi = {std::max(hi.x, b.x), std::max(hi.y, b.y)};
    }
    growOverChildren(*child, c, lo, hi);
  }
}

// A panel as the UI scale sees it: its own rect widened over all it draws (a caption hung under a
// pedal, a badge over a card's corner), still grown about the same point.
RectData panelWithChildren(const SceneObject& panel, RectData home) {
  // A panel stretched on either axis has no fixed size to grow, and an empty one has no area, so
  // both come back unchanged. The negated comparisons also catch NaN sizes.
  if (home.anchorMin != home.anchorMax || !(home.sizeDelta.x > 0) || !(home.sizeDelta.y > 0))
    return home;
  ComputedRect own;
  own.min = {-home.pivot.x * home.sizeDelta.x, -home.pivot.y * home.sizeDelta.y};
  own.max = own.min + home.sizeDelta;
  Vec2 lo = own.min, hi = own.max;
  growOverChildren(panel, own, lo, hi);
  home.sizeDelta = hi - lo;
  // Moves the pivot fraction so the same physical point stays the centre of growth. A 100 by 40
  // panel with a centred pivot spans y from -20 to 20; a caption reaching down to -50 makes the
  // height 70 and the pivot y 50/70, about 0.71. The divisors are positive because the bounds
  // start at the panel's own rect and only widen.
  home.pivot = {-lo.x / home.sizeDelta.x, -lo.y / home.sizeDelta.y};
  return home;
}
}  // namespace

namespace {
// A panel on the canvas at 100%: where its pivot is (canvas units) and how far it reaches from it.
struct PanelBox {
  const SceneObject* object;
  // lo and hi are offsets from at, not canvas positions: a 100 by 40 panel with a centred pivot
  // has lo (-50, -20) and hi (50, 20). Scaling by s therefore puts its edges at at + s * lo and at
  // + s * hi.
  Vec2 at, lo, hi;
};

// The panels shown on a canvas, through its full-screen layers (a screen, the HUD and its groups
// of controls), each where it stands on the canvas.
void shownPanels(const SceneObject& layer, const ComputedRect& r, std::vector<PanelBox>& out,
                 const SceneObject* onlyLayer = nullptr) {
  for (auto& child : layer.children()) {
    // onlyLayer lets one hidden layer through as if it were shown; every other inactive child is
    // left out.
    if ((!child->activeSelf() && child.get() != onlyLayer) || child->get<Canvas>()) continue;
    const RectTransform* rt = child->get<RectTransform>();
    // An object without a RectTransform counts as a layer filling its parent, so the panels
    // beneath it are still found.
    RectData d = rt ? rt->homeData() : RectData::stretch();
    d.localRotation = {};
    d.localScale = {1, 1, 1};
    if (isLayer(d)) {
      // With onlyLayer set, the other layers are passed over while panels directly at this level
      // are still collected. It is not handed down, so inside the chosen layer only active
      // children count.
      if (!onlyLayer || child.get() == onlyLayer) shownPanels(*child, layoutChild(r, d), out);
      continue;
    }
    RectData wide = panelWithChildren(*child, d);
    if (wide.anchorMin != wide.anchorMax || !(wide.sizeDelta.x > 0) || !(wide.sizeDelta.y > 0))
      continue;  // stretched on one axis: not grown, not spaced
    Vec2 at = layoutChild(r, wide).screenPosition();
    Vec2 lo{-wide.pivot.x * wide.sizeDelta.x, -wide.pivot.y * wide.sizeDelta.y};
    out.push_back({child.get(), at, lo, lo + wide.sizeDelta});
  }
}

// The largest scale up to which a and b, apart at 100%, stay apart on some axis; -1 when they
// overlap at 100% already (by design: a label over a picture).
float apartUpTo(const PanelBox& a, const PanelBox& b) {
  auto axis = [](float aAt, float aLo, float aHi, float bAt, float bLo, float bHi) {
    // Orders the pair so that a has the lower pivot; the formula below then needs only a's upper
    // reach and b's lower one.
    if (aAt > bAt) {
      std::swap(aAt, bAt);
      std::swap(aLo, bLo);
      std::swap(aHi, bHi);
    }
    float reach = aHi - bLo;  // both grow towards each other
    // The small tolerance lets panels that exactly touch count as apart despite rounding. The
    // ratio can then fall a hair under 1, which is why the caller raises it to at least 1.
    if (bAt - aAt < reach - 1e-3f) return -1.0f;
    // Pivots at 100 and 220 with a reach of 50 each give 120 / 100 = 1.2: at that scale both edges
    // meet at 160. With no reach towards each other they never meet, hence the huge value.
    return reach > 0 ? (bAt - aAt) / reach : 1e9f;
  };
  // Being apart on one axis is enough, so the more generous axis decides, and -1 results only when
  // both axes overlap.
  return std::max(axis(a.at.x, a.lo.x, a.hi.x, b.at.x, b.lo.x, b.hi.x),
                  axis(a.at.y, a.lo.y, a.hi.y, b.at.y, b.lo.y, b.hi.y));
}
}  // namespace

// Returns one factor per child, indexed like parent.child(i). Children that are not growable
// panels (layers, nested canvases, stretched or empty rects) keep 1. units is the canvas size in
// canvas units, the space all positions here are compared in.
std::vector<float> childPanelScales(const SceneObject& parent, Vec2 units) {
  std::vector<float> out(parent.childCount(), 1.0f);
  float wanted = Canvas::userScale();
  if (!(wanted > 1)) return out;
  // Up through the layers to the canvas. Every panel shown on the canvas counts, so a panel stays
  // apart from those of other layers too: a pedal from the gear lever, the pause button from the
  // HUD's, the replay's bar from the pedals. A panel on a hidden screen is judged as if its screen
  // were shown, beside the panels right on the canvas (other screens come and go with it).
  std::vector<const SceneObject*> chain;  // the layers from the parent up, without the canvas
  const SceneObject* top = &parent;
  for (; !top->get<Canvas>() && top->parent(); top = top->parent()) chain.push_back(top);
  ComputedRect canvasRect;
  canvasRect.min = {0, 0};
  canvasRect.max = units;
  std::vector<PanelBox> all;
  bool shown = parent.activeInHierarchy();
  // chain.back() is the layer nearest the canvas, so for a hidden parent its whole screen is the
  // one admitted. An empty chain means the parent is itself the top, with no layer to single out.
  shownPanels(*top, canvasRect, all, shown || chain.empty() ? nullptr : chain.back());
  // The parent's own rect on the canvas: its children are judged there, hidden ones as if shown.
  ComputedRect here = canvasRect;
  // The chain was gathered upwards, so it is walked in reverse: each layer's rect depends on the
  // one above it.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const RectTransform* rt = (*it)->get<RectTransform>();
    RectData d = rt ? rt->homeData() : RectData::stretch();
    d.localRotation = {};
    d.localScale = {1, 1, 1};
    here = layoutChild(here, d);
  }
  for (size_t i = 0; i < parent.childCount(); ++i) {
    const SceneObject* child = parent.child(i);
    const RectTransform* rt = child->get<RectTransform>();
    if (!rt || child->get<Canvas>()) continue;
    RectData d = rt->homeData();
    d.localRotation = {};
    d.localScale = {1, 1, 1};
    RectData wide = panelWithChildren(*child, d);
    if (isLayer(d) || wide.anchorMin != wide.anchorMax || !(wide.sizeDelta.x > 0) ||
        !(wide.sizeDelta.y > 0))
      continue;
    PanelBox mine{child, layoutChild(here, wide).screenPosition(),
                  {-wide.pivot.x * wide.sizeDelta.x, -wide.pivot.y * wide.sizeDelta.y}, {}};
    mine.hi = mine.lo + wide.sizeDelta;
    float s = wanted;
    for (int axis = 0; axis < 2; ++axis) {
      float at = axis ? mine.at.y : mine.at.x, lo = axis ? mine.lo.y : mine.lo.x,
            hi = axis ? mine.hi.y : mine.hi.x, c = axis ? units.y : units.x;
      // Keeps the panel inside the canvas: at + s * lo must not drop below 0. A pivot at 60 with
      // lo -50 allows 60 / 50 = 1.2. The other edge works alike: pivot 1200, hi 70 and width 1280
      // allow 80 / 70, about 1.14. A panel already past an edge stays at 1 rather than shrinking.
      if (lo < 0) s = std::min(s, std::max(1.0f, at / -lo));
      if (hi > 0) s = std::min(s, std::max(1.0f, (c - at) / hi));
    }
    for (const PanelBox& other : all) {
      // The panel itself is usually in the list too; compared with itself it would only report an
      // overlap.
      if (other.object == child) continue;
      float t = apartUpTo(mine, other);
      // A negative result means the two overlap at 100% already, so the pair sets no limit.
      if (t >= 0) s = std::min(s, std::max(1.0f, t));
    }
    out[i] = s;
  }
  return out;
}

// Gives the growth of this one object by computing its siblings' factors and picking its own.
// Computing them all costs a walk over the canvas's panels, so code needing several siblings
// should call childPanelScales once.
float RectTransform::panelScale(Vec2 units) const {
  const SceneObject* parent = object().parent();
  if (!parent || Canvas::userScale() <= 1) return 1;
  // Every ancestor up to the canvas must be a layer. A panel inside another panel is already
  // enlarged by the outer one and would otherwise grow twice; an object under no canvas does not
  // grow at all.
  for (const SceneObject* o = parent; !o->get<Canvas>(); o = o->parent())
    if (!o->parent() || !isLayer(layoutDataOf(*o))) return 1;  // inside a panel, not one
  std::vector<float> s = childPanelScales(*parent, units);
  for (size_t i = 0; i < parent->childCount(); ++i)
    if (parent->child(i) == &object()) return s[i];
  return 1;
}

RectData layoutDataOf(const SceneObject& obj) {
  return layoutDataOf(obj, obj.get<RectTransform>());
}

// Takes a RectTransform the caller has already looked up. When it is null the object fills its
// parent, with the transform's rotation and scale still applied.
RectData layoutDataOf(const SceneObject& obj, const RectTransform* rt) {
  if (rt) return rt->layoutData();
  RectData d = RectData::stretch();
  d.localRotation = obj.transform().localRotation();
  Vec3 s = obj.transform().localScale();
  d.localScale = {s.x, s.y, 1};
  return d;
}

Canvas* canvasOf(const SceneObject& obj) { return obj.getInParent<Canvas>(); }

// Collects the ancestors up to the nearest canvas, then lays them out from the top down. Nothing
// is cached, so each call repeats the whole walk. Without a canvas, default scaling and the window
// size are used.
ComputedRect RectTransform::computeRect() const {
  // The chain from the canvas (exclusive) down to this object.
  std::vector<const SceneObject*> chain;
  const Canvas* canvas = nullptr;
  for (const SceneObject* o = &object(); o; o = o->parent()) {
    if (const Canvas* c = o->get<Canvas>()) {
      canvas = c;
      break;
    }
    chain.push_back(o);
  }
  CanvasScaling scaling = canvas ? canvas->scaling() : CanvasScaling{};
  ComputedRect r = layoutCanvas(scaling, windowSize());
  Vec2 units = r.size();
  bool panelLevel = canvas != nullptr;  // the same rule as the UI system's layout
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const SceneObject& o = **it;
    RectData d = layoutDataOf(o);
    // Only the first non-layer object on the way down receives the user scale; everything below
    // inherits it through its parent's rect.
    if (panelLevel && !isLayer(d) && Canvas::userScale() > 1 && o.parent()) {
      std::vector<float> s = childPanelScales(*o.parent(), units);
      for (size_t i = 0; i < o.parent()->childCount(); ++i)
        if (o.parent()->child(i) == &o) {
          // Multiplied in rather than assigned, so a scale set by an animation or the transform is
          // kept.
          d.localScale.x *= s[i];
          d.localScale.y *= s[i];
        }
    }
    // Once false this stays false for the rest of the chain, so nested panels are not scaled
    // again.
    panelLevel = panelLevel && isLayer(d);
    r = layoutChild(r, d);
  }
  return r;
}

void RectTransform::describe(ClassBuilder<RectTransform>& c) {
  c.field("anchorMin", &RectTransform::anchorMin);
  c.field("anchorMax", &RectTransform::anchorMax);
  c.field("pivot", &RectTransform::pivot);
  c.field("anchoredPosition", &RectTransform::anchoredPosition);
  c.field("sizeDelta", &RectTransform::sizeDelta);
  c.field("rotation", &RectTransform::rotation);
  c.field("scale", &RectTransform::scale);
}
PF_REGISTER(RectTransform)

// ------------------------------------------------------------------------------------ Image, Text
void Image::describe(ClassBuilder<Image>& c) {
  c.field("color", &Image::color);
  c.field("raycastTarget", &Image::raycastTarget);
  c.field("sprite", &Image::sprite);
  c.field("fillMethod", &Image::fillMethod);
  c.field("fillAmount", &Image::fillAmount);
  c.field("fillFromEnd", &Image::fillFromEnd);
  c.field("fillOrigin", &Image::fillOrigin);
  c.field("fillClockwise", &Image::fillClockwise);
  c.op("SetColor", &Image::setColor);
  c.op("SetFillAmount", &Image::setFillAmount);
  c.op("SetSprite", &Image::setSprite);
}
PF_REGISTER(Image)

std::u16string Text::units() const { return toUtf16(text); }
void Text::setUnits(std::u16string_view u) { text = toUtf8(u, true); }
void Text::appendUnit(char16_t u) {
  // Each append converts the whole text to UTF-16 and back, so its cost grows with the length of
  // the text.
  std::u16string all = units();
  all.push_back(u);
  setUnits(all);
}
Vec2 Text::preferredSize(float wrapWidth) const {
  return textMeasurer().measure(units(), fontSize, bold, wrapWidth);
}

void Text::describe(ClassBuilder<Text>& c) {
  c.field("color", &Text::color);
  c.field("raycastTarget", &Text::raycastTarget);
  c.field("text", &Text::text);
  c.field("fontSize", &Text::fontSize);
  c.field("align", &Text::align);
  c.field("valign", &Text::valign);
  c.field("bold", &Text::bold);
  c.field("wrap", &Text::wrap);
  c.op("SetText", &Text::setText);
  c.op("SetColor", &Text::setColor);
}
PF_REGISTER(Text)

// ------------------------------------------------------------------------------------------ Button
void Button::click() {
  if (!interactable || !isActiveAndEnabled()) return;
  onClick.fire();
}

Color Button::currentTint() const {
  // Disabled wins over pressed, so a button switched off while held down shows the disabled tint.
  if (!interactable) return disabledTint;
  return pressed ? pressedTint : normalTint;
}

void Button::describe(ClassBuilder<Button>& c) {
  c.field("onClick", &Button::onClick);
  c.field("interactable", &Button::interactable);
  c.field("normalTint", &Button::normalTint);
  c.field("pressedTint", &Button::pressedTint);
  c.field("disabledTint", &Button::disabledTint);
  c.op("Click", &Button::click);
}
PF_REGISTER(Button)

// ------------------------------------------------------------------------------------------ Toggle
void ToggleGroup::describe(ClassBuilder<ToggleGroup>& c) {
  c.field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
}
PF_REGISTER(ToggleGroup)

void Toggle::setIsOn(bool on) {
  if (!on && isOn && group && !group->allowSwitchOff) {
    // In a group one toggle stays on: switching the lit one off by itself is ignored.
    bool otherOn = false;
    for (auto* t : Engine::current().findObjectsOfType<Toggle>(true))
      if (t != this && t->group == group.get() && t->isOn) otherOn = true;
    // Nothing has changed yet at this point, so a refused switch-off leaves the checkmark alone
    // and fires no event.
    if (!otherOn) return;
  }
  if (on == isOn) return;
  isOn = on;
  if (checkmark) checkmark->setActive(on);
  // Switching B on while A is lit sets B first, then clears A and fires A's false, and fires B's
  // true last. A listener on A therefore already sees B on, and the group is never seen with
  // nothing lit during the change.
  if (on && group) {
    for (auto* t : Engine::current().findObjectsOfType<Toggle>(true))
      if (t != this && t->group == group.get() && t->isOn) {
        // Cleared directly instead of through setIsOn, which would search the group again for each
        // toggle.
        t->isOn = false;
        if (t->checkmark) t->checkmark->setActive(false);
        t->onValueChanged.fire(Arg::ofBool(false));
      }
  }
  onValueChanged.fire(Arg::ofBool(on));
}

void Toggle::click() {
  if (!interactable || !isActiveAndEnabled()) return;
  setIsOn(!isOn);
}

void Toggle::onEnable() {
  // isOn can be set as a plain field without touching the checkmark, so the two are brought into
  // line here. No event fires, since the value did not change.
  if (checkmark) checkmark->setActive(isOn);
}

void Toggle::describe(ClassBuilder<Toggle>& c) {
  c.field("isOn", &Toggle::isOn);
  c.field("interactable", &Toggle::interactable);
  c.field("group", &Toggle::group);
  c.field("checkmark", &Toggle::checkmark);
  c.field("onValueChanged", &Toggle::onValueChanged);
  c.op("SetIsOn", &Toggle::setIsOn);
  c.op("Click", &Toggle::click);
}
PF_REGISTER(Toggle)

// ------------------------------------------------------------------------------ Slider, Scrollbar
namespace {
// Fraction across a control's rect, left to right, for a screen point.
float fractionAcross(const SceneObject& obj, Vec2 px) {
  ComputedRect r;
  if (auto* rt = obj.get<RectTransform>())
    r = rt->computeRect();
  else
    return 0;
  // The point is converted to the rect's own space before measuring. With x running from -100 to
  // 100, a point at 50 gives 150 / 200 = 0.75; points outside clamp to 0 or 1, and a rect without
  // width gives 0.
  Vec2 l = r.screenToLocal(px);
  float w = r.max.x - r.min.x;
  return w > 0 ? clamp01((l.x - r.min.x) / w) : 0;
}
void setAnchorsX(SceneObject* o, float lo, float hi) {
  // The fill and handle references are optional, so a missing one is ignored. Only the x anchors
  // move; offsets and the vertical anchors stay as authored.
  if (!o) return;
  if (auto* rt = o->get<RectTransform>()) {
    rt->anchorMin.x = lo;
    rt->anchorMax.x = hi;
  }
}
}  // namespace

void Slider::setValue(float v) {
  // NaN is the one value unequal to itself. It would pass through the clamp and never match the
  // stored value, so it is refused here.
  if (!(v == v)) return;
  // clamp needs its bounds in order, and minValue may be the larger one when a slider runs
  // backwards.
  v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
  if (wholeNumbers) v = std::round(v);
  if (v == value) return;
  value = v;
  syncVisuals();
  onValueChanged.fire(Arg::ofFloat(v));
}

void Slider::setFromScreen(Vec2 px) {
  if (!interactable) return;
  // Works for reversed ranges as well: from 10 to 0, a quarter of the way across gives 7.5.
  setValue(minValue + (maxValue - minValue) * fractionAcross(object(), px));
}

void Slider::syncVisuals() {
  float t = clamp01(normalized());
  setAnchorsX(fillRect.get(), 0, t);
  // Equal anchors pin the handle to one point, while the fill spans from the left edge to the same
  // fraction.
  setAnchorsX(handleRect.get(), t, t);
}

void Slider::describe(ClassBuilder<Slider>& c) {
  c.field("minValue", &Slider::minValue);
  c.field("maxValue", &Slider::maxValue);
  c.field("value", &Slider::value);
  c.field("wholeNumbers", &Slider::wholeNumbers);
  c.field("interactable", &Slider::interactable);
  c.field("fillRect", &Slider::fillRect);
  c.field("handleRect", &Slider::handleRect);
  c.field("onValueChanged", &Slider::onValueChanged);
  c.op("SetValue", &Slider::setValue);
}
PF_REGISTER(Slider)

void Scrollbar::setValue(float v) {
  if (!(v == v)) return;
  v = std::clamp(v, 0.0f, 1.0f);
  if (v == value) return;
  value = v;
  syncVisuals();
  onValueChanged.fire(Arg::ofFloat(v));
}

void Scrollbar::setFromScreen(Vec2 px) {
  if (!interactable) return;
  // The handle's centre follows the pointer within the track that is left for it.
  float s = clamp01(size), f = fractionAcross(object(), px);
  // With size 0.2 and the pointer at 0.5, the result is (0.5 - 0.1) / 0.8 = 0.5; a pointer within
  // half a handle of an end clamps to that end. A handle filling the track has no room to move, so
  // the value is 0 and the division by zero is avoided.
  setValue(s < 1 ? clamp01((f - s * 0.5f) / (1 - s)) : 0.0f);
}

void Scrollbar::syncVisuals() {
  // The inverse of setFromScreen: value 0.5 with size 0.2 puts the handle from 0.4 to 0.6, and
  // value 1 puts its right edge at the track's end.
  float s = clamp01(size), lo = (1 - s) * clamp01(value);
  setAnchorsX(handleRect.get(), lo, lo + s);
}

void Scrollbar::describe(ClassBuilder<Scrollbar>& c) {
  c.field("value", &Scrollbar::value);
  c.field("size", &Scrollbar::size);
  c.field("interactable", &Scrollbar::interactable);
  c.field("handleRect", &Scrollbar::handleRect);
  c.field("onValueChanged", &Scrollbar::onValueChanged);
  c.op("SetValue", &Scrollbar::setValue);
}
PF_REGISTER(Scrollbar)

// -------------------------------------------------------------------------------------- InputField
void InputField::type(const std::string& utf8) {
  if (utf8.empty()) return;
  std::u16string cur = toUtf16(text), add = toUtf16(utf8);
  // caret counts UTF-16 units, not bytes or characters. It is clamped on use because text can be
  // replaced without the caret being moved.
  size_t at = size_t(std::clamp(caret, 0, int(cur.size())));
  std::u16string ins;
  for (size_t i = 0; i < add.size();) {
    size_t next = nextCharIndex(add, i);
    char16_t c = add[i];
    bool control = c < 0x20 || c == 0x7F;  // Return, Tab and the like are not typed into a name
    if (!control) {
      // The limit also counts UTF-16 units, and zero or less means none. Typing stops at the first
      // character that does not fit: with limit 8 and 6 units present, three letters add only two.
      // A character of two units goes in whole or not at all.
      if (characterLimit > 0 && cur.size() + ins.size() + (next - i) > size_t(characterLimit))
        break;
      ins.append(add, i, next - i);
    }
    i = next;
  }
  // Input made up of control characters, or arriving at a full field, changes nothing and fires
  // nothing.
  if (ins.empty()) return;
  cur.insert(at, ins);
  caret = int(at + ins.size());
  text = toUtf8(cur);
  syncVisuals();
  onValueChanged.fire(Arg::ofString(text));
}

void InputField::backspace() {
  std::u16string cur = toUtf16(text);
  size_t at = size_t(std::clamp(caret, 0, int(cur.size())));
  if (at == 0) return;
  // Steps back over a whole character, so a surrogate pair is removed together instead of leaving
  // half of it.
  size_t from = prevCharIndex(cur, at);
  cur.erase(from, at - from);
  caret = int(from);
  text = toUtf8(cur);
  syncVisuals();
  onValueChanged.fire(Arg::ofString(text));
}

void InputField::deleteForward() {
  std::u16string cur = toUtf16(text);
  size_t at = size_t(std::clamp(caret, 0, int(cur.size())));
  if (at >= cur.size()) return;
  // What is removed lies after the caret, so the caret index stays as it is.
  cur.erase(at, nextCharIndex(cur, at) - at);
  text = toUtf8(cur);
  syncVisuals();
  onValueChanged.fire(Arg::ofString(text));
}

void InputField::moveCaret(int chars) {
  std::u16string cur = toUtf16(text);
  size_t at = size_t(std::clamp(caret, 0, int(cur.size())));
  // At most one of the two loops runs, depending on the sign of chars, and both stop at the ends
  // of the text. Moving the caret redraws the label but does not report a value change.
  for (; chars > 0 && at < cur.size(); --chars) at = nextCharIndex(cur, at);
  for (; chars < 0 && at > 0; ++chars) at = prevCharIndex(cur, at);
  caret = int(at);
  syncVisuals();
}

void InputField::setText(const std::string& utf8) {
  std::u16string u = toUtf16(utf8);
  if (characterLimit > 0 && u.size() > size_t(characterLimit)) {
    size_t keep = 0;
    // Cuts at a character boundary: with limit 5 and a two-unit character occupying units 4 and 5,
    // keep stops at 4 and that character is dropped.
    while (keep < u.size() && nextCharIndex(u, keep) <= size_t(characterLimit))
      keep = nextCharIndex(u, keep);
    u.resize(keep);
  }
  std::string next = toUtf8(u);
  caret = int(u.size());
  if (next == text) {
    // The caret has jumped to the end even though the text is the same, so the label is redrawn
    // without firing the event.
    syncVisuals();
    return;
  }
  text = next;
  syncVisuals();
  onValueChanged.fire(Arg::ofString(text));
}

void InputField::focus() {
  // Focusing a field that already has focus does nothing, so the caret is not thrown back to the
  // end in the middle of an edit.
  if (!interactable || !isActiveAndEnabled() || focused) return;
  focused = true;
  caret = int(toUtf16(text).size());
  syncVisuals();
}

void InputField::endEdit() {
  if (!focused) return;
  // Cleared before the event, so a listener that disables this field or calls endEdit again does
  // not fire onEndEdit a second time.
  focused = false;
  syncVisuals();
  onEndEdit.fire(Arg::ofString(text));
}

void InputField::onDisable() {
  // Hiding a field during an edit finishes the edit, so onEndEdit still delivers the text.
  if (focused) endEdit();
}

void InputField::syncVisuals() {
  if (placeholder) placeholder->setActive(text.empty() && !focused);
  if (Text* t = textComponent.get()) {
    if (!focused) {
      t->text = text;
    } else {
      std::u16string u = toUtf16(text);
      size_t at = size_t(std::clamp(caret, 0, int(u.size())));
      // The caret mark goes only into the label's copy: "ab" with the caret at 1 shows as "a|b"
      // while text stays "ab". Read the value from text, not from the label.
      u.insert(at, 1, u'|');
      t->text = toUtf8(u);
    }
  }
}

void InputField::describe(ClassBuilder<InputField>& c) {
  c.field("text", &InputField::text);
  c.field("characterLimit", &InputField::characterLimit);
  c.field("interactable", &InputField::interactable);
  c.field("textComponent", &InputField::textComponent);
  c.field("placeholder", &InputField::placeholder);
  c.field("onValueChanged", &InputField::onValueChanged);
  c.field("onEndEdit", &InputField::onEndEdit);
  c.op("SetText", &InputField::setText);
  c.op("Focus", &InputField::focus);
}
PF_REGISTER(InputField)

// ----------------------------------------------------------------------------------- PointerEvents
bool PointerEvents::handles(Kind k) const {
  if (k == Kind::Down && !onDown.empty()) return true;
  if (k == Kind::Up && !onUp.empty()) return true;
  for (auto& e : entries)
    if (e.kind == k) return true;
  return false;
}

void PointerEvents::dispatch(Kind k, PointerData& d) {
  // Handlers may add or remove entries while running, which would invalidate a loop over the live
  // list. An entry added meanwhile waits for the next dispatch, and a removed one still runs in
  // this one.
  auto copy = entries;
  for (auto& e : copy)
    if (e.kind == k && e.fn) e.fn(d);
  // Only Down and Up have a field event besides the entries, and it fires after them. handles()
  // checks the same two sources.
  if (k == Kind::Down) onDown.fire();
  if (k == Kind::Up) onUp.fire();
}

void PointerEvents::describe(ClassBuilder<PointerEvents>& c) {
  c.field("onDown", &PointerEvents::onDown);
  c.field("onUp", &PointerEvents::onUp);
  c.field("dragThreshold", &PointerEvents::dragThreshold);
}
PF_REGISTER(PointerEvents)

// ---------------------------------------------------------------------------------------- KeyPanel
void KeyPanel::describe(ClassBuilder<KeyPanel>& c) {
  c.field("defaultControl", &KeyPanel::defaultControl);
  c.field("backControl", &KeyPanel::backControl);
  c.field("submitControl", &KeyPanel::submitControl);
  c.field("arrows", &KeyPanel::arrows);
  c.field("focusKeys", &KeyPanel::focusKeys);
}
PF_REGISTER(KeyPanel)

SceneObject* firstActive(const std::vector<Ref<SceneObject>>& list) {
  // The order of the list is the priority: the first object that is live and shown wins. Empty
  // references and destroyed objects are passed over, and null means none qualified.
  for (auto& r : list)
    if (SceneObject* o = r.get(); o && !o->destroyed() && o->activeInHierarchy()) return o;
  return nullptr;
}

}  // namespace pf
