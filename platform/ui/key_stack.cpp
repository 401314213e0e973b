// The input stack and the focus ring (see the top of ui_system.h).
//
// Sections: the stack | who hears keys | focus | the top layer's keys | the ring
#include <algorithm>
#include <cmath>

#include "platform/ui/ui_system.h"

namespace pf {

namespace {

template <class T>
T* activeAs(const SceneObject& o) {
  T* c = o.get<T>();
  return c && c->isActiveAndEnabled() ? c : nullptr;
}

bool isDescendant(const SceneObject* o, const SceneObject* of) {
  for (const SceneObject* p = o; p; p = p->parent())
    if (p == of) return true;
  return false;
}

bool coversWindow(const ComputedRect& r, Vec2 win) {
  Vec2 lo, hi;
  r.screenBounds(lo, hi);
  return lo.x <= 1 && lo.y <= 1 && hi.x >= win.x - 1 && hi.y >= win.y - 1;
}

bool takesFocus(const SceneObject& o) {
  if (auto* b = activeAs<Button>(o)) return b->interactable;
  if (auto* t = activeAs<Toggle>(o)) return t->interactable;
  if (auto* s = activeAs<Slider>(o)) return s->interactable;
  if (auto* f = activeAs<InputField>(o)) return f->interactable;
  return false;
}

Vec2 centreOf(const UiSystem::Node& n) { return n.rect.screenCenter(); }

}  // namespace

// ------------------------------------------------------------------------------------ the stack
void UiSystem::updateStack() {
  layers_.clear();
  nodeIndex_.clear();
  Engine* e = Engine::currentPtr();
  Vec2 win =
      e ? Vec2{float(e->input().windowWidth()), float(e->input().windowHeight())} : Vec2{1280, 720};
  for (size_t i = 0; i < nodes_.size(); ++i) {
    SceneObject* o = nodes_[i].object.get();
    if (!o) continue;
    nodeIndex_[o] = i;
    KeyPanel* kp = activeAs<KeyPanel>(*o);
    bool backdrop = nodes_[i].hittable && coversWindow(nodes_[i].rect, win);
    if (!kp && !backdrop) continue;
    Layer l;
    l.index = i;
    SceneObject* root = o;
    // A bare backdrop (nothing to press inside it) belongs to the panel around it: the main
    // menu's background, the ad's dimmed screen. Its canvas is not a panel.
    if (!kp && o->parent() && !o->parent()->get<Canvas>()) {
      bool inner = false;
      for (size_t j = i + 1; j < nodes_.size() && !inner; ++j) {
        SceneObject* c = nodes_[j].object.get();
        if (!c || !isDescendant(c, o)) break;
        inner = nodes_[j].parts.interactive;
      }
      if (!inner) root = o->parent();
    }
    l.root = root;
    l.rootIndex = root == o ? i : nodeIndexOf(root);
    l.panel = kp ? kp : activeAs<KeyPanel>(*root);
    // A panel's backdrop adds no layer of its own over the panel.
    if (!layers_.empty() && layers_.back().root.get() == root) layers_.pop_back();
    layers_.push_back(l);
  }
}

size_t UiSystem::nodeIndexOf(const SceneObject* o) const {
  for (const SceneObject* p = o; p; p = p->parent())
    if (auto it = nodeIndex_.find(p); it != nodeIndex_.end()) return it->second;
  return size_t(-1);
}

// ------------------------------------------------------------------------------ who hears keys
bool UiSystem::keysReach(const SceneObject* o) const {
  if (layers_.empty()) return true;
  size_t i = o ? nodeIndexOf(o) : size_t(-1);
  if (i == size_t(-1)) return layers_.size() <= 1;  // off the UI: only the screen itself is open
  return i >= layers_.back().rootIndex;
}

// ---------------------------------------------------------------------------------------- focus
std::vector<SceneObject*> UiSystem::focusables() const {
  std::vector<const Node*> list;
  size_t from = layers_.empty() ? 0 : layers_.back().index;
  Engine* e = Engine::currentPtr();
  Vec2 win =
      e ? Vec2{float(e->input().windowWidth()), float(e->input().windowHeight())} : Vec2{1280, 720};
  for (size_t i = from; i < nodes_.size(); ++i) {
    const Node& n = nodes_[i];
    SceneObject* o = n.object.get();
    if (!o || !o->activeInHierarchy() || !n.parts.interactive || !takesFocus(*o)) continue;
    Vec2 lo, hi;
    n.rect.screenBounds(lo, hi);
    if (hi.x - lo.x < 2 || hi.y - lo.y < 2 || hi.x < 0 || hi.y < 0 || lo.x > win.x || lo.y > win.y)
      continue;  // not on screen
    // Covered by a control drawn over it (a button shown in another's place): the pointer would
    // press the one on top, and so do the keys.
    if (SceneObject* h = hitTest(centreOf(n)); h && !isDescendant(h, o))
      if (size_t at = nodeIndexOf(h); at != size_t(-1) && at > i) continue;
    list.push_back(&n);
  }
  // Reading order: rows from the top, left to right within a row.
  std::stable_sort(list.begin(), list.end(), [](const Node* a, const Node* b) {
    Vec2 ca = centreOf(*a), cb = centreOf(*b);
    float rowTol = 0.5f * std::min(a->rect.size().y * a->scale, b->rect.size().y * b->scale);
    if (std::abs(ca.y - cb.y) > std::max(rowTol, 4.0f)) return ca.y > cb.y;
    return ca.x < cb.x;
  });
  std::vector<SceneObject*> out;
  for (const Node* n : list) out.push_back(n->object.get());
  return out;
}

void UiSystem::setFocus(SceneObject* control) {
  focus_ = control;
  focusMoved_ = true;
  if (Engine* e = Engine::currentPtr()) e->input().setKeyboardMode(true);
}

// The control the keys can reach whose press a tap at `spot` would give, or null.
SceneObject* UiSystem::controlAt(Vec2 spot) const {
  std::vector<SceneObject*> list = focusables();
  for (SceneObject* p = hitTest(spot); p; p = p->parent())
    if (std::find(list.begin(), list.end(), p) != list.end()) return p;
  return nullptr;
}

Vec2 UiSystem::spotOf(const SceneObject* control) const {
  auto it = nodeIndex_.find(control);
  return it == nodeIndex_.end() ? focusSpot_ : centreOf(nodes_[it->second]);
}

bool UiSystem::focusShown(const Engine& e) const {
  SceneObject* f = focus_.get();
  return f && f->activeInHierarchy() && const_cast<Engine&>(e).input().keyboardMode();
}

// step: +1/-1 through reading order (Tab); 0: the spatial neighbour in dir (arrows).
void UiSystem::moveFocus(Vec2 dir, int step) {
  std::vector<SceneObject*> list = focusables();
  if (list.empty()) return;
  SceneObject* cur = focus_.get();
  auto at = std::find(list.begin(), list.end(), cur);
  if (at == list.end()) {  // nothing focused yet: the first control in reading order
    setFocus(step < 0 ? list.back() : list.front());
    return;
  }
  if (step != 0) {
    long n = long(list.size()), i = long(at - list.begin());
    setFocus(list[size_t(((i + step) % n + n) % n)]);
    return;
  }
  auto centre = [&](SceneObject* o) {
    for (const Node& n : nodes_)
      if (n.object.get() == o) return centreOf(n);
    return Vec2{};
  };
  Vec2 c = centre(cur);
  SceneObject* best = nullptr;
  float bestScore = 0;
  for (SceneObject* o : list) {
    if (o == cur) continue;
    Vec2 d = centre(o) - c;
    float along = d.x * dir.x + d.y * dir.y;
    if (along <= 1) continue;
    float across = std::abs(d.x * dir.y - d.y * dir.x);
    float score = along + 2 * across;
    if (!best || score < bestScore) {
      best = o;
      bestScore = score;
    }
  }
  if (best) setFocus(best);
}

// ----------------------------------------------------------------------- the top layer's keys
void UiSystem::routeStackKeys(Engine& e) {
  Input& in = e.input();
  const Layer* top = layers_.empty() ? nullptr : &layers_.back();
  KeyPanel* kp = top ? top->panel.get() : nullptr;
  bool menus = !kp || kp->focusKeys;

  // Pad buttons stand in for the menu keys; in a level A and B drive (handbrake, gear).
  in.mirrorPress(Key::PadBack, Key::Escape);
  if (menus) {
    in.mirrorPress(Key::PadA, Key::Return);
    in.mirrorPress(Key::PadB, Key::Escape);
    in.mirrorPress(Key::PadUp, Key::Up);
    in.mirrorPress(Key::PadDown, Key::Down);
    in.mirrorPress(Key::PadLeft, Key::Left);
    in.mirrorPress(Key::PadRight, Key::Right);
    in.mirrorPress(Key::PadLeftShoulder, Key::PageUp);
    in.mirrorPress(Key::PadRightShoulder, Key::PageDown);
  }

  // A new top layer: the focus the player had left on it before something covered it (or what
  // now stands in that control's place), else its default control.
  SceneObject* root = top ? top->root.get() : nullptr;
  if (root != lastTop_.get()) {
    std::erase_if(covered_, [](const Covered& c) { return !c.root; });
    if (lastTop_ && focus_ && focusMoved_) covered_.push_back({lastTop_, focus_, focusSpot_});
    SceneObject* restored = nullptr;
    for (auto it = covered_.begin(); it != covered_.end(); ++it)
      if (it->root.get() == root) {
        SceneObject* c = it->control.get();
        std::vector<SceneObject*> list = focusables();
        restored = c && std::find(list.begin(), list.end(), c) != list.end() ? c
                                                                              : controlAt(it->spot);
        focusSpot_ = it->spot;
        covered_.erase(it);
        break;
      }
    lastTop_ = root;
    focus_ = restored;
    focusMoved_ = restored != nullptr;
    if (kp && !restored)
      if (SceneObject* d = firstActive(kp->defaultControl))
        if (auto* f = activeAs<InputField>(*d); f && f->interactable) {
          f->focus();
          if (f->focused) focused_ = f;
        }
  }
  SceneObject* f = focus_.get();
  if (f && (!f->activeInHierarchy() || !takesFocus(*f) || !keysReach(f))) {
    // Gone from under the ring: the control shown in its place takes the focus, if any.
    SceneObject* next = focusMoved_ ? controlAt(focusSpot_) : nullptr;
    focus_ = next;
    focusMoved_ = next != nullptr;
  }
  // A default appears when its control does (an ad's close button, once the ad may be closed).
  if (!focus_ && !focusMoved_ && kp) focus_ = firstActive(kp->defaultControl);
  if (focus_) focusSpot_ = spotOf(focus_.get());

  InputField* editing = focused_.get();
  if (editing && (!editing->focused || !editing->isActiveAndEnabled())) editing = nullptr;
  if (editing) {
    // What is typed goes to the field, not to the screens.
    for (Key k : {Key::Space, Key::Backspace})
      if (in.keyDown(k)) in.consumePress(k);
    for (size_t k = size_t(Key::A); k <= size_t(Key::Num9); ++k)
      if (in.keyDown(Key(k))) in.consumePress(Key(k));
  }
  if (!menus) return;

  auto take = [&](Key k) {
    if (!in.keyDown(k)) return false;
    in.consumePress(k);
    return true;
  };
  bool back = in.keyDownShifted(Key::Tab);
  if (take(Key::Tab)) {
    if (editing) {
      focused_.reset();
      editing->endEdit();
      editing = nullptr;
    }
    moveFocus({0, 0}, back ? -1 : 1);
  }
  bool arrows = !kp || kp->arrows;
  Slider* slider = focus_ ? activeAs<Slider>(*focus_) : nullptr;
  struct Dir {
    Key key;
    Vec2 dir;
  };
  for (Dir d : {Dir{Key::Up, {0, 1}}, Dir{Key::Down, {0, -1}}, Dir{Key::Left, {-1, 0}},
                Dir{Key::Right, {1, 0}}}) {
    if (!arrows || !in.keyDown(d.key)) continue;
    bool sideways = d.dir.y == 0;
    if (editing && sideways) continue;  // the caret's
    in.consumePress(d.key);
    if (slider && sideways) {
      float step = slider->wholeNumbers ? 1 : (slider->maxValue - slider->minValue) / 10;
      slider->setValue(slider->value + step * d.dir.x);
      continue;
    }
    if (editing) {
      focused_.reset();
      editing->endEdit();
      editing = nullptr;
    }
    moveFocus(d.dir, 0);
  }

  if (in.keyDown(Key::Return)) {
    if (editing) {
      in.consumePress(Key::Return);
      focused_.reset();
      editing->endEdit();
      if (kp)
        if (SceneObject* ok = firstActive(kp->submitControl)) pressControl(ok);
    } else if (SceneObject* target = focus_.get()) {
      in.consumePress(Key::Return);
      pressControl(target);
    }
  }
  if (in.keyDown(Key::Escape) && kp)
    if (SceneObject* back = firstActive(kp->backControl)) {
      in.consumePress(Key::Escape);
      if (editing) {
        focused_.reset();
        editing->endEdit();
      }
      pressControl(back);
    }
}

// ------------------------------------------------------------------------------------- the ring
// Two frames round the focused control, dark outside and bright inside, so it shows on light and
// dark art alike and in every palette; drawn from the control's laid-out rect, so it follows the
// UI scale.
void UiSystem::appendFocusRing() {
  Engine* e = Engine::currentPtr();
  if (!e || !focusShown(*e) || drawList_.items.empty()) return;
  // The render pass laid out again: look the control up in this layout.
  const Node* found = nullptr;
  for (const Node& n : nodes_)
    if (n.object.get() == focus_.get()) found = &n;
  if (!found) return;
  const Node& n = *found;
  float f = drawList_.scale;
  Vec2 lo, hi;
  n.rect.screenBounds(lo, hi);
  lo = lo * (1.0f / f);
  hi = hi * (1.0f / f);
  auto frame = [&](float pad, float width, Color c) {
    Vec2 a = lo - Vec2{pad, pad}, b = hi + Vec2{pad, pad};
    auto bar = [&](Vec2 p, Vec2 q) {
      UiDrawItem it;
      it.kind = UiDrawItem::Kind::Quad;
      it.center = (p + q) * 0.5f;
      it.size = {q.x - p.x, q.y - p.y};
      it.color = c;
      it.object = focus_.get();
      drawList_.items.push_back(it);
    };
    bar({a.x, a.y}, {b.x, a.y + width});
    bar({a.x, b.y - width}, {b.x, b.y});
    bar({a.x, a.y}, {a.x + width, b.y});
    bar({b.x - width, a.y}, {b.x, b.y});
  };
  frame(9, 4, {0.05f, 0.05f, 0.08f, 0.95f});
  frame(6, 4, {1.0f, 0.84f, 0.0f, 1.0f});
}

}  // namespace pf
