// Scene objects and behaviours.
//
// Sections: Transform | SceneObject | Behaviour
//
// A SceneObject has a name, a tag, an own active flag, a transform with a parent and ordered
// children, and a list of behaviours. A Behaviour is anything attached to an object: game classes
// and engine parts (colliders, renderers, UI controls) alike. Hooks are virtual functions with
// empty defaults.
#pragma once

#include <coroutine>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/handle.h"
#include "platform/misc/math.h"

namespace pf {

class Behaviour;
class Collider;
class Scene;
class SceneObject;
struct ClassInfo;
class Sequence;
template <class T>
class ClassBuilder;

// ----------------------------------------------------------------------------------------
// Transform Local position, rotation and scale relative to the parent; world values are computed on
// demand.
class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}

  Vec3 localPosition() const { return localPos_; }
  Quat localRotation() const { return localRot_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return localRot_.toEuler(); }
  void setLocalPosition(Vec3 p);
  void setLocalRotation(Quat q);
  void setLocalEulerAngles(Vec3 deg) { setLocalRotation(Quat::euler(deg)); }
  void setLocalScale(Vec3 s);

  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return rotation().toEuler(); }
  Vec3 lossyScale() const;
  void setPosition(Vec3 p);
  void setRotation(Quat q);
  void setEulerAngles(Vec3 deg) { setRotation(Quat::euler(deg)); }

  Vec3 forward() const { return rotation().forward(); }
  Vec3 up() const { return rotation().up(); }
  Vec3 right() const { return rotation().right(); }

  void translate(Vec3 delta, bool local = true);  // local: along the object's own axes
  void rotate(Vec3 eulerDeg, bool local = true);  // x, then y, then z
  void lookAt(Vec3 worldTarget, Vec3 worldUp = Vec3::up());

  Mat4 localMatrix() const { return Mat4::trs(localPos_, localRot_, localScale_); }
  Mat4 worldMatrix() const;
  Vec3 transformPoint(Vec3 local) const { return worldMatrix().transformPoint(local); }
  Vec3 inverseTransformPoint(Vec3 world) const {
    return worldMatrix().inverse().transformPoint(world);
  }

  // Bumped on every write to this transform or an ancestor's, so engine parts can sync lazily.
  uint64_t version() const;

 private:
  friend class SceneObject;
  void changed();
  SceneObject& owner_;
  Vec3 localPos_{};
  Quat localRot_{};
  Vec3 localScale_{1, 1, 1};
  uint64_t version_ = 1;
};

// --------------------------------------------------------------------------------------
// SceneObject
class SceneObject {
 public:
  using LiveBase = SceneObject;
  explicit SceneObject(std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool compareTag(std::string_view t) const { return tag_ == t; }

  // Activation takes effect at once: hooks run and lookups change before the call returns.
  void setActive(bool on);
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Destroyed objects are invisible to lookups at once and freed at the end of the frame.
  bool destroyed() const { return destroyed_; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  SceneObject* parent() const { return parent_; }
  size_t childCount() const { return children_.size(); }
  SceneObject* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
  SceneObject* root();
  // Reparents; keepWorld keeps the world pose. A null parent makes it a root of its scene.
  void setParent(SceneObject* newParent, bool keepWorld = true);
  int siblingIndex() const;
  // Child by name, or a "/"-separated path of names below this object.
  SceneObject* find(std::string_view path) const;
  // "/Root/Child/Grandchild".
  std::string path() const;
  SceneObject* createChild(std::string name);

  Scene* scene() const { return scene_; }

  // --- behaviours
  template <class T, class... A>
  T* addBehaviour(A&&... args) {
    auto b = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = b.get();
    attach(std::move(b));
    return raw;
  }
  Behaviour* addBehaviour(std::string_view className);  // by registered class name; null if unknown
  // Runs the creation and enable hooks inside the call when the object is active.
  Behaviour* attach(std::unique_ptr<Behaviour> b);
  // Removal takes effect at once for hooks and lookups; memory goes at the end of the frame.
  void removeBehaviour(Behaviour* b);
  const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }

  // The first behaviour of type T on this object, whatever its active state.
  template <class T>
  T* get() const;
  // On this object or its nearest ancestor.
  template <class T>
  T* getInParent() const;
  // On this object or a descendant, pre-order; inactive objects are skipped unless asked.
  template <class T>
  T* getInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> getAllInChildren(bool includeInactive = false) const;

  LiveTable::Id liveId() const { return liveId_; }
  bool persistent() const { return persistent_; }

 private:
  friend class Scene;
  friend class Engine;
  friend class Transform;
  friend class Behaviour;
  void setSceneRecursive(Scene* s);
  void refreshActive(bool parentActive, bool sceneLive);
  // Scene start in two passes: every object of the new scene is active before the first
  // creation hook runs, so a creation hook finds objects that come later in the scene.
  void markActiveTree(bool parentActive);
  void runActivationHooks();
  void activateBehaviour(Behaviour* b);
  template <class T>
  void collectInChildren(bool includeInactive, std::vector<T*>& out, bool firstOnly) const;
  void markDestroyed();

  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyed_ = false;
  bool persistent_ = false;
  Transform transform_{*this};
  SceneObject* parent_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Behaviour>> behaviours_;
  LiveTable::Id liveId_;
};

// ----------------------------------------------------------------------------------------
// Behaviour
class Behaviour {
 public:
  using LiveBase = Behaviour;
  Behaviour();
  virtual ~Behaviour();
  Behaviour(const Behaviour&) = delete;
  Behaviour& operator=(const Behaviour&) = delete;

  SceneObject& object() const { return *object_; }
  SceneObject* objectPtr() const { return object_; }
  Transform& transform() const { return object_->transform(); }
  const std::string& name() const { return object_->name(); }
  const std::string& tag() const { return object_->tag(); }

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool isActiveAndEnabled() const {
    return enabled_ && !removed_ && object_ && object_->activeInHierarchy();
  }
  bool created() const { return created_; }
  bool started() const { return started_; }
  bool removed() const { return removed_; }

  // Registered class of this behaviour (every concrete class is registered; see registry.h).
  const ClassInfo& classInfo() const;
  // Calls a registered operation by name with no argument; unknown names are logged.
  bool invoke(std::string_view op);

  // Timed calls by operation name, in scaled seconds. They survive deactivation and die with
  // cancelCalls(), destruction or scene unload.
  void callLater(std::string_view op, float delay);
  void callRepeating(std::string_view op, float delay, float interval);
  void cancelCalls();
  bool hasPendingCalls(std::string_view op = {}) const;

  // Timed sequences: the first step runs inside this call; the rest at later frames. They stop when
  // the object stops being active in the hierarchy. Refused (logged) on an inactive object.
  void startSequence(Sequence seq);
  void stopSequences();
  int runningSequences() const;

  template <class T>
  T* get() const {
    return object_->get<T>();
  }

  LiveTable::Id liveId() const { return liveId_; }

  // --- hooks
  virtual void onCreate() {}
  virtual void onStart() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  // The empty defaults note that this behaviour has no such hook, so the passes leave it out.
  virtual void onFrame();
  virtual void onLateFrame();
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerExit(Collider&) {}
  virtual void onCollision(SceneObject& /*other*/) {}
  virtual void onDestroy() {}

  // Engine bookkeeping; set by the registry when the class is registered.
  const ClassInfo* classInfo_ = nullptr;

 private:
  friend class SceneObject;
  friend class Engine;
  friend class Scene;
  SceneObject* object_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool removed_ = false;
  bool enableFired_ = false;                       // the enable hook ran and no disable hook since
  bool noFrameHook_ = false, noLateHook_ = false;  // its class keeps the empty default
  LiveTable::Id liveId_;
};

// ------------------------------------------------------------------------------- lookup templates
template <class T>
T* SceneObject::get() const {
  for (auto& b : behaviours_)
    if (!b->removed_)
      if (T* t = dynamic_cast<T*>(b.get())) return t;
  return nullptr;
}

template <class T>
T* SceneObject::getInParent() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (T* t = o->get<T>()) return t;
  return nullptr;
}

template <class T>
void SceneObject::collectInChildren(bool includeInactive, std::vector<T*>& out,
                                    bool firstOnly) const {
  if (destroyed_ || (!includeInactive && !activeInHierarchy_)) return;
  for (auto& b : behaviours_) {
    if (b->removed_) continue;
    if (T* t = dynamic_cast<T*>(b.get())) {
      out.push_back(t);
      if (firstOnly) return;
    }
  }
  for (auto& c : children_) {
    c->collectInChildren(includeInactive, out, firstOnly);
    if (firstOnly && !out.empty()) return;
  }
}

template <class T>
T* SceneObject::getInChildren(bool includeInactive) const {
  std::vector<T*> out;
  collectInChildren(includeInactive, out, true);
  return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> SceneObject::getAllInChildren(bool includeInactive) const {
  std::vector<T*> out;
  collectInChildren(includeInactive, out, false);
  return out;
}

// Turns a referenced object on or off; an empty or dead reference is left alone.
inline void setActive(const Ref<SceneObject>& o, bool on) {
  if (o) o->setActive(on);
}

}  // namespace pf
