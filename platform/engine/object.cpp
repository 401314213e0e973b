/*
 * Keeps the tree of scene objects, their transforms and the life cycle of their behaviours.
 * Parents own children and behaviours, while Refs to them are checked against a slot table. A
 * change of active state or parent ends in refreshActive(), which walks down the tree and runs
 * creation and enable hooks, or disable hooks. Removal and destruction run their hooks and release
 * the handles first; the memory goes later. Tree changes are reported to the running engine, if
 * there is one, and timed calls and sequences are passed on to it.
 */
#include "platform/engine/object.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/registry.h"
#include "platform/misc/log.h"

namespace pf {

// ------------------------------------------------------------------------------------------
// LiveTable
namespace {
// Generations start at 1, so an empty Id, with index 0 and generation 0, matches no slot.
struct Slot {
  void* ptr = nullptr;
  uint32_t generation = 1;
};
std::vector<Slot>& slots() {
  static std::vector<Slot> s(1);  // slot 0 is "none"
  return s;
}
std::vector<uint32_t>& freeSlots() {
  static std::vector<uint32_t> f;
  return f;
}
size_t g_live = 0;
}  // namespace

LiveTable::Id LiveTable::acquire(void* ptr) {
  auto& s = slots();
  uint32_t idx;
  if (!freeSlots().empty()) {
    idx = freeSlots().back();
    freeSlots().pop_back();
  } else {
    idx = uint32_t(s.size());
    s.push_back({});
  }
  s[idx].ptr = ptr;
  ++g_live;
  return {idx, s[idx].generation};
}

// May be called twice for one Id: removal and destruction release early, and the destructor
// releases again. With slot 5 at generation 1, the first call raises it to 2; the second, still
// carrying 1, returns without touching a new owner of the slot.
void LiveTable::release(Id id) {
  auto& s = slots();
  if (id.index == 0 || id.index >= s.size() || s[id.index].generation != id.generation) return;
  s[id.index].ptr = nullptr;
  ++s[id.index].generation;
  freeSlots().push_back(id.index);
  --g_live;
}

void* LiveTable::lookup(Id id) {
  auto& s = slots();
  if (id.index >= s.size() || s[id.index].generation != id.generation) return nullptr;
  return s[id.index].ptr;
}

size_t LiveTable::liveCount() { return g_live; }

// ------------------------------------------------------------------------------------------
// Transform
namespace {
uint64_t g_transformEpoch = 1;  // any transform write anywhere bumps this
}

void Transform::changed() { version_ = ++g_transformEpoch; }

// The counter is shared by all transforms, so the latest write has the highest number and the
// maximum along the parent chain rises when any ancestor is written. With the counter and the
// child at 7 and the parent at 5, a write to the parent makes it 8, and the child then reports 8
// too.
uint64_t Transform::version() const {
  uint64_t v = version_;
  for (SceneObject* p = owner_.parent(); p; p = p->parent())
    v = std::max(v, p->transform().version_);
  return v;
}

void Transform::setLocalPosition(Vec3 p) {
  localPos_ = p;
  changed();
}
void Transform::setLocalRotation(Quat q) {
  localRot_ = q.normalized();
  changed();
}
void Transform::setLocalScale(Vec3 s) {
  localScale_ = s;
  changed();
}

// Each parent's matrix goes on the left, so a point passes through the child's own transform first
// and the root's last. Nothing is cached; the cost grows with depth.
Mat4 Transform::worldMatrix() const {
  Mat4 m = localMatrix();
  for (SceneObject* p = owner_.parent(); p; p = p->parent()) m = p->transform().localMatrix() * m;
  return m;
}

Vec3 Transform::position() const {
  SceneObject* p = owner_.parent();
  return p ? p->transform().worldMatrix().transformPoint(localPos_) : localPos_;
}

Quat Transform::rotation() const {
  Quat q = localRot_;
  for (SceneObject* p = owner_.parent(); p; p = p->parent()) q = p->transform().localRot_ * q;
  return q;
}

// Multiplies the scales axis by axis and ignores rotations, so under a rotated parent with uneven
// scale it is only an approximation.
Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (SceneObject* p = owner_.parent(); p; p = p->parent()) s = s.mul(p->transform().localScale_);
  return s;
}

void Transform::setPosition(Vec3 p) {
  SceneObject* par = owner_.parent();
  localPos_ = par ? par->transform().worldMatrix().inverse().transformPoint(p) : p;
  changed();
}

void Transform::setRotation(Quat q) {
  SceneObject* par = owner_.parent();
  // World rotation is parent times local, so local is the parent's inverse times world; for unit
  // quaternions the conjugate is the inverse.
  localRot_ = (par ? par->transform().rotation().conjugate() * q : q).normalized();
  changed();
}

void Transform::translate(Vec3 d, bool local) {
  if (local) d = rotation().rotate(d);
  setPosition(position() + d);
}

void Transform::rotate(Vec3 e, bool local) {
  // Turns about x first, then y, then z. Multiplying on the right turns about the object's own
  // axes, on the left about the world axes.
  Quat q = Quat::axisAngle({0, 0, 1}, e.z) * Quat::axisAngle({0, 1, 0}, e.y) *
           Quat::axisAngle({1, 0, 0}, e.x);
  if (local)
    setLocalRotation(localRot_ * q);
  else
    setRotation(q * rotation());
}

void Transform::lookAt(Vec3 target, Vec3 up) {
  Vec3 d = target - position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation stays.
  if (d.lengthSq() < 1e-12f) return;
  setRotation(Quat::lookRotation(d, up));
}

// ----------------------------------------------------------------------------------------
// SceneObject
SceneObject::SceneObject(std::string name) : name_(std::move(name)) {
  liveId_ = LiveTable::acquire(this);
}

SceneObject::~SceneObject() {
  LiveTable::release(liveId_);
  // Children and behaviours go with us; their destroy hooks already ran (or never: a scene that
  // was refused never went live).
  children_.clear();
  behaviours_.clear();
}

SceneObject* SceneObject::root() {
  SceneObject* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

void SceneObject::setActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
  // A root counts as having an active parent. In a scene that is not live only activeSelf_ changes
  // and no hook runs.
  refreshActive(parentActive, scene_ && scene_->live());
  if (Engine* e = Engine::currentPtr()) e->structureChanged();
}

void SceneObject::refreshActive(bool parentActive, bool sceneLive) {
  bool now = activeSelf_ && parentActive && sceneLive && !destroyed_;
  // An unchanged state ends the walk here, since the children's state follows from this one and
  // their own switches.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  Engine* e = Engine::currentPtr();
  if (now) {
    // Creation then enable, behaviour by behaviour, then the children. A hook may deactivate us
    // again or add behaviours; indices keep the loop valid.
    for (size_t i = 0; i < behaviours_.size(); ++i) {
      if (!activeInHierarchy_) return;
      activateBehaviour(behaviours_[i].get());
    }
    for (size_t i = 0; i < children_.size(); ++i) {
      if (!activeInHierarchy_) return;
      children_[i]->refreshActive(true, sceneLive);
    }
  } else {
    for (size_t i = 0; i < behaviours_.size(); ++i) {
      Behaviour* b = behaviours_[i].get();
      if (b->enableFired_) {
        b->enableFired_ = false;
        b->onDisable();
      }
      // Sequences end with the object's active state, even for a behaviour already disabled;
      // setEnabled(false) by itself does not stop them.
      if (e) e->stopSequences(b);
    }
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->refreshActive(false, sceneLive);
  }
}

void SceneObject::activateBehaviour(Behaviour* b) {
  if (b->removed_) return;
  // Creation happens once per behaviour, even a disabled one; enabling can happen many times. Each
  // flag is set before its hook, so a hook that triggers activation again does not run twice.
  if (!b->created_) {
    b->created_ = true;
    b->onCreate();
    if (!activeInHierarchy_) return;
  }
  if (b->enabled_ && !b->enableFired_ && !b->removed_) {
    b->enableFired_ = true;
    b->onEnable();
    if (Engine* e = Engine::currentPtr(); e && !b->started_) e->queueStart(b);
  }
}

// Sets flags without running hooks; runActivationHooks() expects them in place. With two passes, a
// creation hook already sees the active state of objects whose own hooks are still to come.
void SceneObject::markActiveTree(bool parentActive) {
  activeInHierarchy_ = activeSelf_ && parentActive && !destroyed_;
  for (auto& c : children_) c->markActiveTree(activeInHierarchy_);
}

void SceneObject::runActivationHooks() {
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    if (!activeInHierarchy_) return;
    activateBehaviour(behaviours_[i].get());
  }
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i]->activeInHierarchy_) children_[i]->runActivationHooks();
}

void SceneObject::setParent(SceneObject* np, bool keepWorld) {
  if (np == parent_ || np == this) return;
  for (SceneObject* p = np; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  Vec3 wp = transform_.position();
  Quat wr = transform_.rotation();
  Vec3 ws = transform_.lossyScale();
  std::unique_ptr<SceneObject> self;
  if (parent_) {
    auto& sib = parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [&](auto& c) { return c.get() == this; });
    if (it != sib.end()) {
      // Holds ownership during the move; erasing the entry with the pointer still in it would
      // delete this object.
      self = std::move(*it);
      sib.erase(it);
    }
  } else if (scene_) {
    self = scene_->releaseRoot(this);
  }
  if (!self) return;
  parent_ = np;
  if (np) {
    np->children_.push_back(std::move(self));
    // Has to come before refreshActive() below, which depends on whether the new scene is live.
    if (np->scene_ != scene_) setSceneRecursive(np->scene_);
  } else if (scene_) {
    scene_->roots_.push_back(std::move(self));
  }
  if (keepWorld) {
    transform_.setPosition(wp);
    transform_.setRotation(wr);
    Vec3 ps = np ? np->transform_.lossyScale() : Vec3::one();
    // Local scale is world scale over the parent's: 2 under a parent of 4 gives 0.5. An axis where
    // the parent's scale is 0 takes the world value, avoiding a division by zero.
    transform_.setLocalScale({ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                              ps.z != 0 ? ws.z / ps.z : ws.z});
  } else {
    // The local values stay, but the world pose may differ and the new ancestors may carry lower
    // versions than the old ones, so this version has to rise.
    transform_.changed();
  }
  refreshActive(np ? np->activeInHierarchy_ : true, scene_ && scene_->live());
  if (Engine* e = Engine::currentPtr()) e->structureChanged();
}

int SceneObject::siblingIndex() const {
  if (!parent_) {
    if (!scene_) return 0;
    for (size_t i = 0; i < scene_->roots_.size(); ++i)
      if (scene_->roots_[i].get() == this) return int(i);
    return 0;
  }
  for (size_t i = 0; i < parent_->children_.size(); ++i)
    if (parent_->children_[i].get() == this) return int(i);
  return 0;
}

// Walks one name at a time from this object; empty parts and "." are skipped. "../Door/Handle"
// goes to the parent, its child Door, then Handle. An empty path gives the object itself, ".."
// above a root or an unmatched name gives null, and among equal names the first child wins.
SceneObject* SceneObject::find(std::string_view path) const {
  const SceneObject* cur = this;
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      cur = cur->parent_;
      continue;
    }
    const SceneObject* next = nullptr;
    for (auto& c : cur->children_)
      if (!c->destroyed_ && c->name_ == part) {
        next = c.get();
        break;
      }
    cur = next;
  }
  return const_cast<SceneObject*>(cur);
}

std::string SceneObject::path() const {
  std::string p;
  for (const SceneObject* o = this; o; o = o->parent_) p = "/" + o->name_ + p;
  return p;
}

SceneObject* SceneObject::createChild(std::string name) {
  auto obj = std::make_unique<SceneObject>(std::move(name));
  SceneObject* raw = obj.get();
  raw->parent_ = this;
  raw->scene_ = scene_;
  children_.push_back(std::move(obj));
  raw->refreshActive(activeInHierarchy_, scene_ && scene_->live());
  if (Engine* e = Engine::currentPtr()) e->structureChanged();
  return raw;
}

void SceneObject::setSceneRecursive(Scene* s) {
  scene_ = s;
  for (auto& c : children_) c->setSceneRecursive(s);
}

Behaviour* SceneObject::addBehaviour(std::string_view className) {
  auto b = Registry::create(className);
  if (!b) {
    Log::error("Unknown behaviour class '" + std::string(className) + "' on " + path());
    return nullptr;
  }
  return attach(std::move(b));
}

Behaviour* SceneObject::attach(std::unique_ptr<Behaviour> b) {
  Behaviour* raw = b.get();
  raw->object_ = this;
  if (!raw->classInfo_) raw->classInfo_ = Registry::byType(typeid(*raw));
  behaviours_.push_back(std::move(b));
  Engine* e = Engine::currentPtr();
  // On an active object the hooks run before this returns, so values the caller sets on the result
  // come too late for them. On an inactive one they wait for activateBehaviour().
  if (activeInHierarchy_) {
    raw->created_ = true;
    raw->onCreate();
    if (activeInHierarchy_ && raw->enabled_ && !raw->removed_ && !raw->enableFired_) {
      raw->enableFired_ = true;
      raw->onEnable();
      if (e) e->queueStart(raw);
    }
  }
  if (e) e->structureChanged();
  return raw;
}

void SceneObject::removeBehaviour(Behaviour* b) {
  if (!b || b->object_ != this || b->removed_) return;
  b->removed_ = true;
  if (b->enableFired_) {
    b->enableFired_ = false;
    b->onDisable();
  }
  Engine* e = Engine::currentPtr();
  if (e) e->stopSequences(b);
  if (b->created_) b->onDestroy();
  // Released after the hooks, so Refs to the behaviour still resolve inside onDisable() and
  // onDestroy().
  LiveTable::release(b->liveId_);
  if (e) {
    e->structureChanged();
    e->behaviourRemoved(this);
  }
  // The memory stays in behaviours_ until the end of the frame (the engine sweeps removed ones).
}

void SceneObject::markDestroyed() {
  // Disable hooks first (once), then destroy hooks, children before parents' handles vanish.
  bool live = scene_ && scene_->live();
  if (activeInHierarchy_) {
    bool keepSelf = activeSelf_;
    // Reads as off during the disable hooks, so setActive(false) from one of them does nothing;
    // the old value returns afterwards.
    activeSelf_ = false;
    refreshActive(false, live);
    activeSelf_ = keepSelf;
  }
  destroyed_ = true;
  for (auto& c : children_) c->markDestroyed();
  for (auto& b : behaviours_) {
    if (b->removed_) continue;
    b->removed_ = true;
    if (b->created_) b->onDestroy();
    LiveTable::release(b->liveId_);
  }
  LiveTable::release(liveId_);
}

// ------------------------------------------------------------------------------------------
// Behaviour
Behaviour::Behaviour() { liveId_ = LiveTable::acquire(this); }
Behaviour::~Behaviour() { LiveTable::release(liveId_); }

// A class without its own frame hook lands here once; the engine's next pass leaves it out of the
// list it walks (most components have no frame hooks, and a level has thousands of them).
void Behaviour::onFrame() {
  // Set per instance. An override that calls this base version marks itself as having no hook as
  // well.
  noFrameHook_ = true;
  if (Engine* e = Engine::currentPtr()) e->structureChanged();
}

void Behaviour::onLateFrame() {
  noLateHook_ = true;
  if (Engine* e = Engine::currentPtr()) e->structureChanged();
}

void Behaviour::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // With the object inactive only the switch is stored; activateBehaviour() reads it later.
  if (!object_ || removed_ || !object_->activeInHierarchy()) return;
  Engine* e = Engine::currentPtr();
  if (on) {
    if (!created_) {
      created_ = true;
      onCreate();
    }
    if (!enableFired_ && enabled_) {
      enableFired_ = true;
      onEnable();
      if (e && !started_) e->queueStart(this);
    }
  } else if (enableFired_) {
    enableFired_ = false;
    onDisable();
  }
  if (e) e->structureChanged();
}

const ClassInfo& Behaviour::classInfo() const {
  // Stands in for missing class info, so callers can use the reference without a null check.
  static const ClassInfo unknown{"(unregistered)", nullptr, {}, {}, 0};
  return classInfo_ ? *classInfo_ : unknown;
}

bool Behaviour::invoke(std::string_view op) {
  const OpInfo* o = classInfo().op(op);
  if (!o) {
    Log::error("No operation '" + std::string(op) + "' on " + classInfo().name + " of " +
               (object_ ? object_->path() : std::string("?")));
    return false;
  }
  o->call(*this, Arg{});
  return true;
}

void Behaviour::callLater(std::string_view op, float delay) {
  // Interval 0 and false make a single call. Without an engine the request is dropped, as in the
  // other forwarding methods below.
  if (Engine* e = Engine::currentPtr()) e->scheduleCall(this, op, delay, 0, false);
}
void Behaviour::callRepeating(std::string_view op, float delay, float interval) {
  if (Engine* e = Engine::currentPtr()) e->scheduleCall(this, op, delay, interval, true);
}
void Behaviour::cancelCalls() {
  if (Engine* e = Engine::currentPtr()) e->cancelCalls(this);
}
bool Behaviour::hasPendingCalls(std::string_view op) const {
  Engine* e = Engine::currentPtr();
  return e && e->hasPendingCalls(this, op);
}
void Behaviour::startSequence(Sequence seq) {
  if (Engine* e = Engine::currentPtr()) e->startSequence(this, std::move(seq));
}
void Behaviour::stopSequences() {
  if (Engine* e = Engine::currentPtr()) e->stopSequences(this);
}
int Behaviour::runningSequences() const {
  Engine* e = Engine::currentPtr();
  return e ? e->runningSequences(this) : 0;
}

}  // namespace pf
