/*
 * Turns the scene's canvases into a flat list of laid-out nodes, then uses that list both to route
 * input and to record drawing. Layout walks each root canvas depth first, so node order is draw
 * order: hit tests read it backwards and the draw list reads it forwards. Pointer events go
 * through the router, which sees the scene only through the Targets adapter; key presses, scripted
 * clicks and replayed events use the same adapter's deliver. Objects are held by weak references
 * or generation-checked ids between frames, since handlers may remove them. Layout has to run
 * before hit testing or drawing, because both read the nodes it leaves.
 */
#include "platform/ui/ui_system.h"

#include "platform/ui/minimap.h"

#include <algorithm>
#include <cmath>

#include "platform/misc/log.h"
#include "platform/ui/text_measure.h"

namespace pf {

namespace {

// The live-table index goes in the high half and the generation in the low half: index 3,
// generation 7 becomes 0x0000000300000007. Zero is kept for "no target".
UiTarget pack(const SceneObject* o) {
  if (!o) return 0;
  LiveTable::Id id = o->liveId();
  return (uint64_t(id.index) << 32) | id.generation;
}

// Looks the object up by index and generation, so the result must be checked for null. The cast
// relies on the id having come from pack, which takes only scene objects.
SceneObject* unpack(UiTarget t) {
  if (!t) return nullptr;
  LiveTable::Id id{uint32_t(t >> 32), uint32_t(t & 0xffffffffu)};
  return static_cast<SceneObject*>(LiveTable::lookup(id));
}

template <class T>
T* live(const SceneObject& o) {
  T* c = o.get<T>();
  return c && c->isActiveAndEnabled() ? c : nullptr;
}

PointerEvents::Kind kindOf(UiEvent e) {
  switch (e) {
    case UiEvent::Down:
      return PointerEvents::Kind::Down;
    case UiEvent::Up:
      return PointerEvents::Kind::Up;
    case UiEvent::Click:
      return PointerEvents::Kind::Click;
    case UiEvent::BeginDrag:
      return PointerEvents::Kind::BeginDrag;
    case UiEvent::Drag:
      return PointerEvents::Kind::Drag;
    case UiEvent::EndDrag:
      return PointerEvents::Kind::EndDrag;
    case UiEvent::Enter:
      return PointerEvents::Kind::Enter;
    case UiEvent::Exit:
      return PointerEvents::Kind::Exit;
    case UiEvent::Count:
      break;
  }
  return PointerEvents::Kind::Down;
}

}  // namespace

// The first behaviour of each kind wins, and graphic is whichever of Image or Text comes first on
// the object. Classes are matched exactly, so a subclass registered as its own class is not found
// here. Disabled behaviours are recorded too; whoever uses a part checks whether it is active.
UiSystem::Parts UiSystem::partsOf(const SceneObject& o) {
  // Compared by registered class: far cheaper than a dynamic_cast per part per object per frame.
  static const ClassInfo *ciCanvas = Registry::of<Canvas>(),
                         *ciRect = Registry::of<RectTransform>(), *ciImage = Registry::of<Image>(),
                         *ciText = Registry::of<Text>(), *ciButton = Registry::of<Button>(),
                         *ciToggle = Registry::of<Toggle>(), *ciSlider = Registry::of<Slider>(),
                         *ciScroll = Registry::of<Scrollbar>(),
                         *ciInput = Registry::of<InputField>(),
                         *ciEvents = Registry::of<PointerEvents>(),
                         *ciMap = Registry::of<MiniMap>();
  Parts p;
  for (auto& b : o.behaviours()) {
    if (b->removed()) continue;
    const ClassInfo* ci = b->classInfo_;
    Behaviour* raw = b.get();
    if (ci == ciRect) {
      if (!p.rect) p.rect = static_cast<RectTransform*>(raw);
    } else if (ci == ciImage) {
      if (!p.image) p.image = static_cast<Image*>(raw);
      if (!p.graphic) p.graphic = p.image;
    } else if (ci == ciText) {
      if (!p.text) p.text = static_cast<Text*>(raw);
      if (!p.graphic) p.graphic = p.text;
    } else if (ci == ciCanvas) {
      if (!p.canvas) p.canvas = static_cast<Canvas*>(raw);
    } else if (ci == ciMap) {
      if (!p.miniMap) p.miniMap = static_cast<MiniMap*>(raw);
    } else if (ci == ciButton) {
      if (!p.button) p.button = static_cast<Button*>(raw);
      p.interactive = true;
    } else if (ci == ciToggle || ci == ciSlider || ci == ciScroll || ci == ciInput ||
               ci == ciEvents) {
      p.interactive = true;
    }
  }
  return p;
}

namespace {
// One tap for the whole program, not one per UiSystem, which is why its setter is static.
UiSystem::ControlTap g_controlTap;
}
void UiSystem::setControlTap(ControlTap tap) { g_controlTap = std::move(tap); }

// The router's view of the scene: targets are scene objects, known by their live-table ids so a
// press that outlives its control is dropped quietly.
class UiSystem::Targets : public UiTargets {
 public:
  explicit Targets(UiSystem& ui) : ui_(ui) {}

  UiTarget hitTest(Vec2 px) override { return pack(ui_.hitTest(px)); }
  UiTarget parentOf(UiTarget t) override {
    SceneObject* o = unpack(t);
    if (!o || o->get<Canvas>()) return 0;  // events do not leave their canvas
    return pack(o->parent());
  }
  bool alive(UiTarget t) override {
    SceneObject* o = unpack(t);
    return o && !o->destroyed() && o->activeInHierarchy();
  }
  // Says which events an object would take, so a caller can look further up the tree for one that
  // does. A button claims presses, clicks and hover, a toggle or input field claims clicks only,
  // and PointerEvents can add others to the same object.
  bool handles(UiTarget t, UiEvent e) override {
    SceneObject* o = unpack(t);
    if (!o) return false;
    if (auto* pe = live<PointerEvents>(*o); pe && pe->handles(kindOf(e))) return true;
    if (auto* b = live<Button>(*o); b && b->interactable)
      if (e == UiEvent::Down || e == UiEvent::Up || e == UiEvent::Click || e == UiEvent::Enter ||
          e == UiEvent::Exit)
        return true;
    if (auto* tg = live<Toggle>(*o); tg && tg->interactable && e == UiEvent::Click) return true;
    bool slides = (e == UiEvent::Down || e == UiEvent::Drag || e == UiEvent::BeginDrag);
    if (auto* s = live<Slider>(*o); s && s->interactable && slides) return true;
    if (auto* s = live<Scrollbar>(*o); s && s->interactable && slides) return true;
    if (auto* f = live<InputField>(*o); f && f->interactable && e == UiEvent::Click) return true;
    return false;
  }
  // -1 means the object has no active PointerEvents to set a threshold of its own.
  float dragThresholdOf(UiTarget t) override {
    SceneObject* o = unpack(t);
    auto* pe = o ? live<PointerEvents>(*o) : nullptr;
    return pe ? pe->dragThreshold : -1;
  }
  // Runs the tap first, then the built-in controls, then the object's PointerEvents, so a
  // PointerEvents handler sees the state the controls have already changed. One object may carry
  // several of these, and each gets its turn.
  void deliver(UiTarget t, UiEvent e, UiPointerData& data) override {
    SceneObject* o = unpack(t);
    if (!o) return;
    if (g_controlTap && !ui_.byKey_ &&
        (e == UiEvent::Down || e == UiEvent::Up || e == UiEvent::Click))
      g_controlTap(*o, e, data.position);
    PointerData d;
    d.position = data.position;
    d.delta = data.delta;
    d.pressPosition = data.pressPosition;
    d.pointerId = data.pointerId;
    d.dragging = data.dragging;
    // Each control is fetched again before its turn: an earlier handler may have turned it off.
    if (auto* b = live<Button>(*o); b && b->interactable) {
      if (e == UiEvent::Down) b->pressed = true;
      if (e == UiEvent::Up) b->pressed = false;
      if (e == UiEvent::Enter) b->hovered = true;
      if (e == UiEvent::Exit) b->hovered = false;
      if (e == UiEvent::Click) b->click();
    }
    if (e == UiEvent::Click)
      if (auto* tg = live<Toggle>(*o)) tg->click();
    if (e == UiEvent::Down || e == UiEvent::Drag) {
      if (auto* s = live<Slider>(*o)) s->setFromScreen(d.position);
      if (auto* s = live<Scrollbar>(*o)) s->setFromScreen(d.position);
    }
    if (e == UiEvent::Click)
      if (auto* f = live<InputField>(*o); f && f->interactable) {
        f->focus();
        // Remembered only if focus() really started the edit; routeKeys types into this field from
        // then on.
        if (f->focused) ui_.focused_ = f;
      }
    if (auto* pe = live<PointerEvents>(*o)) pe->dispatch(kindOf(e), d);
    // Once marked consumed, the event stays so, whatever later handlers report.
    data.consumed = data.consumed || d.consumed;
  }

 private:
  UiSystem& ui_;
};

// ------------------------------------------------------------------------------------------ layout
void UiSystem::layout(Engine& e) {
  // The nodes are rebuilt from nothing on each call, so no pointer or index into them may be kept
  // across a layout.
  nodes_.clear();
  std::vector<Canvas*> roots;
  // Only canvases without a canvas above them start a tree. A nested one is reached from its
  // parent's tree, and listing it here too would lay it out twice.
  for (Canvas* c : Canvas::activeCanvases())
    if (!c->object().parent() || !c->object().parent()->getInParent<Canvas>()) roots.push_back(c);
  // Stable, so canvases with equal sortOrder keep their listed order from frame to frame instead
  // of swapping places on screen.
  std::stable_sort(roots.begin(), roots.end(),
                   [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
  Vec2 win{float(e.input().windowWidth()), float(e.input().windowHeight())};
  for (Canvas* c : roots) layoutTree(c->object(), {}, 0, win, 0, {});
}

// Adds obj's node before those of its children, which puts children on top of their parent and
// later siblings on top of earlier ones. An inactive or destroyed object ends the walk for its
// whole subtree.
void UiSystem::layoutTree(SceneObject& obj, const ComputedRect& parent, float scale, Vec2 win,
                          float panelScale, Vec2 units) {
  if (!obj.activeInHierarchy() || obj.destroyed()) return;
  Parts parts = partsOf(obj);
  ComputedRect r;
  bool childrenPanels = false;
  // An enabled canvas is laid out against the window, even when nested, and starts a new scale and
  // unit size for what is under it. A disabled canvas is treated as a plain child.
  if (Canvas* c = parts.canvas; c && c->enabled()) {
    r = layoutCanvas(c->scaling(), win);
    scale = c->scaling().scaleFactor(win);
    units = r.size();
    childrenPanels = true;
  } else {
    RectData d = layoutDataOf(obj, parts.rect);
    // A full-screen layer is not grown itself but hands the growth on to its children; any other
    // panel is grown here. With panelScale 1.5 a panel of local scale 1 becomes 1.5, while a layer
    // stays at 1 and its children get scales of their own.
    childrenPanels = panelScale > 0 && isLayer(d);
    if (panelScale > 0 && !childrenPanels) {
      d.localScale.x *= panelScale;
      d.localScale.y *= panelScale;
    }
    r = layoutChild(parent, d);
  }
  if (auto* rt = parts.rect) {
    Vec2 lo, hi;
    // These are the bounds on screen, so a rotated control gets the upright box around it, not its
    // exact shape.
    r.screenBounds(lo, hi);
    rt->screenRect = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    rt->screenScale = scale;
  }
  Node n;
  n.object = &obj;
  n.parts = parts;
  n.rect = r;
  n.fromScreen = r.toScreen.inverse();
  // buildDrawList divides by this scale, so zero or less is replaced by 1.
  n.scale = scale > 0 ? scale : 1;
  // When there is an image or text, it alone decides: a button whose graphic is disabled or is no
  // raycast target cannot be hit. Without a graphic, an interactive object still catches the
  // pointer over its rectangle.
  if (const Graphic* g = parts.graphic)
    n.hittable = g->isActiveAndEnabled() && g->raycastTarget;
  else
    n.hittable = parts.interactive && !parts.canvas;
  nodes_.push_back(n);
  // Passing 0 as panelScale stops the growth here, so things inside a grown panel are not grown a
  // second time.
  if (!childrenPanels || Canvas::userScale() <= 1) {  // nothing to grow
    for (auto& child : obj.children()) layoutTree(*child, r, scale, win, 0, units);
    return;
  }
  std::vector<float> scales = childPanelScales(obj, units);
  for (size_t i = 0; i < obj.childCount(); ++i)
    layoutTree(*obj.child(i), r, scale, win, scales[i], units);
}

// Walks from the last drawn node back, so the first match is the one on top. The point is taken
// into the control's own space, which makes rotated and scaled controls hit by their real shape;
// points on the edge count. The answer is only as fresh as the last layout.
SceneObject* UiSystem::hitTest(Vec2 px) const {
  for (size_t i = nodes_.size(); i-- > 0;) {
    const Node& n = nodes_[i];
    if (!n.hittable) continue;
    SceneObject* o = n.object.get();
    // A control scaled to nothing has no inverse transform, so fromScreen could not be used for
    // it.
    if (!o || !o->activeInHierarchy() || !n.rect.toScreen.invertible()) continue;
    Vec2 l = n.fromScreen.apply(px);
    if (l.x >= n.rect.min.x && l.x <= n.rect.max.x && l.y >= n.rect.min.y && l.y <= n.rect.max.y)
      return o;
  }
  return nullptr;
}

// --------------------------------------------------------------------------------------------
// input
void UiSystem::dispatchUi(Engine& e) {
  // The order matters: the stack is read from the fresh nodes, recorded events are delivered
  // before live ones, and pointers go before keys, so a field tapped this frame can already
  // receive this frame's text.
  layout(e);
  updateStack();
  if (beforeDispatch) beforeDispatch(e);
  routePointers(e);
  routeKeys(e);
}

void UiSystem::routePointers(Engine& e) {
  Targets targets(*this);
  for (const PointerEvent& pe : e.input().pointerEvents()) {
    UiPointerInput in;
    in.id = pe.id;
    in.position = pe.position;
    in.kind = pe.kind == PointerKind::Down ? UiPointerInput::Kind::Down
              : pe.kind == PointerKind::Up ? UiPointerInput::Kind::Up
                                           : UiPointerInput::Kind::Move;
    if (in.kind == UiPointerInput::Kind::Down) {
      // A press anywhere but on the focused field ends its edit.
      if (InputField* f = focused_.get()) {
        bool onField = false;
        // Climbs from what was hit, because the top object may be a child of the field, such as
        // its text.
        for (SceneObject* o = hitTest(in.position); o; o = o->parent())
          onField |= o == &f->object();
        if (!onField) {
          // Cleared before endEdit, so code run by the end of the edit already finds no focused
          // field.
          focused_.reset();
          f->endEdit();
        }
      }
    }
    router_.handle(in, targets);
  }
}

void UiSystem::setKeyHandler(Behaviour* owner, KeyHandler fn) {
  keyOwner_ = owner;
  keyHandler_ = std::move(fn);
}

void UiSystem::clearKeyHandler(const Behaviour* owner) {
  // Only the present owner can clear the handler. A panel that closes after another has taken over
  // leaves the new one's handler alone.
  if (keyOwner_.get() != owner) return;
  keyOwner_ = nullptr;
  keyHandler_ = nullptr;
}

void UiSystem::routeKeys(Engine& e) {
  if (keyHandler_ && !keyOwner_) keyHandler_ = nullptr;  // its panel is gone
  if (keyHandler_ && keysReach(&keyOwner_->object())) {
    // A copy: the handler may clear or replace itself.
    KeyHandler handler = keyHandler_;
    Input& in = e.input();
    // A key the handler answers false for is not consumed and stays available to the code that
    // follows.
    for (size_t k = 1; k < size_t(Key::Count); ++k)
      if (in.keyDown(Key(k)) && handler(Key(k))) in.consumePress(Key(k));
  }
  InputField* f = focused_.get();
  // The field may have ended its edit by itself or been switched off since last frame; it is let
  // go before anything is typed into it.
  if (f && (!f->focused || !f->isActiveAndEnabled())) {
    focused_.reset();
    f = nullptr;
  }
  if (f && keysReach(&f->object())) {
    const Input& in = e.input();
    // Text goes in before Backspace and the arrows, so when both arrive in one frame Backspace
    // acts on the text just typed.
    if (!in.textTyped().empty()) f->type(in.textTyped());
    if (in.keyDown(Key::Backspace)) f->backspace();
    if (in.keyDown(Key::Left)) f->moveCaret(-1);
    if (in.keyDown(Key::Right)) f->moveCaret(1);
  }
  // Return ends the edit there, Tab and Escape too: the top layer's keys.
  routeStackKeys(e);
}

// Plays a whole tap on the control at the centre of its rectangle, without the router. Whether the
// control is alive and takes the event is asked again before each step, since the press handler
// may hide or remove it.
void UiSystem::pressControl(SceneObject* o) {
  if (!o) return;
  Targets t(*this);
  UiPointerData d;
  if (auto* rt = o->get<RectTransform>())
    d.position = d.pressPosition = rt->computeRect().screenCenter();
  UiTarget target = pack(o);
  if (!t.alive(target)) return;
  // A keyed press is not kept as a touch: a recording keeps the key, whose replay presses again.
  bool was = byKey_;
  byKey_ = true;
  // Puts the flag back on both ways out of the function. It restores the earlier value rather than
  // false, so a press made from inside another keyed delivery does not end that one's marking.
  struct Restore {
    bool& flag;
    bool was;
    ~Restore() { flag = was; }
  } restore{byKey_, was};
  if (live<InputField>(*o)) {
    t.deliver(target, UiEvent::Click, d);  // starts the edit
    return;
  }
  if (t.handles(target, UiEvent::Down)) t.deliver(target, UiEvent::Down, d);
  if (t.alive(target) && t.handles(target, UiEvent::Up)) t.deliver(target, UiEvent::Up, d);
  if (t.alive(target) && t.handles(target, UiEvent::Click)) t.deliver(target, UiEvent::Click, d);
}

// Drops what points into the scene being unloaded. nodeIndex_ is keyed by bare addresses, which a
// later object could be given again, so it must not survive the scene.
void UiSystem::sceneUnloading(Engine&, Scene&) {
  router_.reset();
  focused_.reset();
  layers_.clear();
  nodeIndex_.clear();
  focus_.reset();
  lastTop_.reset();
  focusMoved_ = false;
  covered_.clear();
  keyOwner_ = nullptr;
  keyHandler_ = nullptr;
  nodes_.clear();
}

bool UiSystem::scriptClick(Engine& e, std::string_view path) {
  SceneObject* o = e.find(path);
  if (!o) return false;
  if (!o->activeInHierarchy()) {
    Log::warning("UI click: " + std::string(path) + " is not active");
    return false;
  }
  layout(e);
  Targets t(*this);
  // Finds the nearest taker of an event, from the named object up to and including its canvas.
  // Naming the label inside a toggle, for example, finds the toggle for Click and possibly nothing
  // for Down.
  auto handler = [&](UiEvent ev) -> UiTarget {
    for (SceneObject* p = o; p; p = p->get<Canvas>() ? nullptr : p->parent())
      if (t.alive(pack(p)) && t.handles(pack(p), ev)) return pack(p);
    return 0;
  };
  // The release goes to whatever took the press, as with a finger, while the click is looked up
  // separately and may land on another object.
  UiTarget down = handler(UiEvent::Down), click = handler(UiEvent::Click), up = down;
  if (!down && !click) return false;
  UiPointerData d;
  d.pointerId = 0;
  if (auto* rt = o->get<RectTransform>())
    d.position = d.pressPosition = rt->computeRect().screenCenter();
  if (down) t.deliver(down, UiEvent::Down, d);
  if (up && t.alive(up) && t.handles(up, UiEvent::Up)) t.deliver(up, UiEvent::Up, d);
  if (click && t.alive(click) && t.handles(click, UiEvent::Click))
    t.deliver(click, UiEvent::Click, d);
  return true;
}

bool UiSystem::deliverRecorded(Engine& e, std::string_view path, UiEvent ev, Vec2 position) {
  return deliverTo(e, path, ev, position, false);
}

bool UiSystem::deliverByKey(Engine& e, std::string_view path, UiEvent ev) {
  return deliverTo(e, path, ev, {}, true);
}

// Unlike scriptClick this does not climb: the object at the path must take the event itself. The
// earlier byKey_ is put back afterwards, because a handler may cause another delivery inside this
// one.
bool UiSystem::deliverTo(Engine& e, std::string_view path, UiEvent ev, Vec2 position, bool byKey) {
  SceneObject* o = e.find(path);
  Targets t(*this);
  UiTarget target = o ? pack(o) : 0;
  if (!target || !t.alive(target) || !t.handles(target, ev)) return false;
  UiPointerData d;
  d.position = d.pressPosition = position;
  bool was = byKey_;
  byKey_ = byKey;
  t.deliver(target, ev, d);
  byKey_ = was;
  return true;
}

// ------------------------------------------------------------------------------------------
// drawing
void UiSystem::render(Engine& e) {
  layout(e);
  buildDrawList();
  if (onDraw) onDraw(drawList_);
}

void UiSystem::buildDrawList() {
  drawList_.clear();
  bool first = true;
  for (const Node& n : nodes_) {
    SceneObject* o = n.object.get();
    if (!o || !o->activeInHierarchy()) continue;
    // The list is in the units of its first canvas; a canvas at another scale (the player's UI
    // scale is capped per canvas) is converted into them through the same factor.
    if (first) {
      Engine& e = Engine::current();
      Vec2 win{float(e.input().windowWidth()), float(e.input().windowHeight())};
      // With a 1920 by 1080 window and a scale of 1.5 the list measures 1280 by 720 units.
      drawList_.canvasSize = win * (1.0f / n.scale);
      drawList_.scale = n.scale;
      first = false;
    }
    float f = drawList_.scale;
    const ComputedRect& r = n.rect;
    const Affine2& m = r.toScreen;
    Vec2 size = r.size();
    // The length of each transformed axis is the scale along it in window pixels; dividing by f
    // gives list units. An axis of length 3 with f at 1.5 doubles the size. Rotation is left out
    // of the size and stored separately, from the direction of the x axis.
    float sx = std::sqrt(m.a * m.a + m.b * m.b) / f, sy = std::sqrt(m.c * m.c + m.d * m.d) / f;
    UiDrawItem it;
    it.center = r.screenCenter() * (1.0f / f);
    it.size = {size.x * sx, size.y * sy};
    it.rotation = std::atan2(m.b, m.a) * kRad2Deg;
    it.object = o;
    auto on = [](auto* c) { return c && c->isActiveAndEnabled() ? c : nullptr; };
    if (auto* img = on(n.parts.image)) {
      it.kind = UiDrawItem::Kind::Quad;
      Color c = img->color;
      if (auto* b = on(n.parts.button)) {
        Color t = b->currentTint();
        c = {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a};
      }
      it.color = c;
      it.sprite = img->sprite;
      // drawUiList uses this number as an index into its table of fills, so the order of the two
      // must agree.
      it.fill = int(img->fillMethod);
      it.fillAmount = clamp01(img->fillAmount);
      // Only a radial fill uses the origin as set; a straight one needs just 0 for the start or 1
      // for the far end.
      it.fillOrigin = img->fillMethod == Image::FillMethod::Radial ? img->fillOrigin
                                                                   : (img->fillFromEnd ? 1 : 0);
      it.fillClockwise = img->fillClockwise;
      // Invisible quads are left out: fully transparent ones, and filled ones with nothing filled
      // yet.
      if (it.color.a > 0 && !(it.fill != 0 && it.fillAmount <= 0)) drawList_.items.push_back(it);
    }
    if (auto* txt = on(n.parts.text); txt && !txt->text.empty()) {
      // Starts from the image's item to share its place, size and rotation, then resets the sprite
      // and fill. Being added after the quad, the text lies over an image on the same object. The
      // button's tint does not reach it.
      UiDrawItem t = it;
      t.kind = UiDrawItem::Kind::Text;
      t.color = txt->color;
      t.sprite.clear();
      t.fill = 0;
      t.text = toUtf8(txt->units());  // half pairs show as a replacement mark
      // Follows the vertical scale: size 20 with sy at 2 is recorded as 40.
      t.fontSize = txt->fontSize * sy;
      t.align = int(txt->align);
      t.valign = int(txt->valign);
      t.bold = txt->bold;
      t.wrap = txt->wrap;
      if (t.color.a > 0) drawList_.items.push_back(t);
    }
    if (auto* map = on(n.parts.miniMap))
      map->appendDrawItems(it.center, it.size, drawList_.items, drawList_.scale);
  }
  // Added last, so the ring lies over everything recorded before it.
  appendFocusRing();
}

// Calling it again returns the system already there and leaves the key gate as it was. The gate
// holds a bare pointer to the system, so it must not be called once that system is gone.
UiSystem* installUi(Engine& e) {
  if (UiSystem* s = e.system<UiSystem>()) return s;
  UiSystem* s = e.addSystem(std::make_unique<UiSystem>());
  e.input().keyGate = [s](const SceneObject* o) { return s->keysReach(o); };
  return s;
}

}  // namespace pf
