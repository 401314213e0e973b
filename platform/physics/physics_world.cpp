// Sections: conversions and collision groups; Impl (Bullet objects, pair filter); bodies;
// stepping; event collection; queries.
#include "platform/physics/physics_world.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletDynamicsCommon.h>

#include "platform/misc/log.h"
#include "platform/physics/bullet_ray.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace pf {

namespace {

btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Quat fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
btTransform toBt(const Pose& p) { return btTransform(toBt(p.rotation), toBt(p.position)); }
Pose fromBt(const btTransform& t) { return {fromBt(t.getOrigin()), fromBt(t.getRotation())}; }

// Collision groups. Static things never need pairs with each other; a trigger that does not move
// only cares about things that do.
constexpr int kDynamic = 1 << 0;
constexpr int kStatic = 1 << 1;
constexpr int kKinematic = 1 << 2;
constexpr int kStaticTrigger = 1 << 4;
constexpr int kMovingTrigger = 1 << 6;
constexpr int kSolids = kDynamic | kStatic | kKinematic;
constexpr int kAll = kSolids | kStaticTrigger | kMovingTrigger;

int groupOf(BodyKind kind, bool trigger) {
  if (trigger) return kind == BodyKind::Static ? kStaticTrigger : kMovingTrigger;
  return kind == BodyKind::Dynamic ? kDynamic : kind == BodyKind::Static ? kStatic : kKinematic;
}

int maskOf(BodyKind kind, bool trigger) {
  if (trigger) return kind == BodyKind::Static ? kDynamic | kKinematic | kMovingTrigger : kAll;
  switch (kind) {
    case BodyKind::Dynamic:
      return kAll;
    case BodyKind::Static:
      return kDynamic | kKinematic | kMovingTrigger;
    case BodyKind::Kinematic:
      return kDynamic | kKinematic | kStaticTrigger | kMovingTrigger;
  }
  return kAll;
}

constexpr int kSolidPart = 0;
constexpr int kTriggerPart = 1;

bool isIdentity(const Pose& p) { return p.position == Vec3{} && p.rotation == Quat{}; }

}  // namespace


// ---- The door: what Bullet may be given
// -----------------------------------------------------------------
//
// Content readers refuse positions, sizes and masses outside the world's bounds, but a pose can also
// come from a behaviour's sum or a recording. Bullet's broadphase tree corrupts the heap on a box of
// 1e30 or a body at 1e30, so every pose, size, mass and velocity is brought inside the bounds here,
// whoever the caller, with one warning line naming what was wrong (a few, then quiet).

namespace {

struct Door {
  const char* what = nullptr;  // the first thing that needed fixing

  float clamp(float v, float lo, float hi, float fallback, const char* name) {
    if (std::isfinite(v) && v >= lo && v <= hi) return v;
    if (!what) what = name;
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
  }
  Vec3 clamp(Vec3 v, float lo, float hi, float fallback, const char* name) {
    return {clamp(v.x, lo, hi, fallback, name), clamp(v.y, lo, hi, fallback, name),
            clamp(v.z, lo, hi, fallback, name)};
  }
  Vec3 position(Vec3 p) { return clamp(p, -kWorldExtent, kWorldExtent, 0, "a position"); }
  Quat rotation(Quat q) {
    bool finite = std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) &&
                  std::isfinite(q.w);
    float len2 = finite ? q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w : 0;
    if (finite && len2 > 1e-12f && len2 < 1e12f) return q;
    if (!what) what = "a rotation";
    return {};
  }
  Pose pose(const Pose& p) { return {position(p.position), rotation(p.rotation)}; }
  Vec3 velocity(Vec3 v) { return clamp(v, -kWorldExtent, kWorldExtent, 0, "a velocity"); }
  ColliderDef collider(ColliderDef c) {
    c.halfExtents = clamp(c.halfExtents, kMinSize / 2, kMaxSize / 2, kMinSize / 2, "a size");
    c.radius = clamp(c.radius, kMinSize / 2, kMaxSize / 2, kMinSize / 2, "a size");
    c.height = clamp(c.height, kMinSize, kMaxSize, kMinSize, "a size");
    c.local = pose(c.local);
    if (c.mesh) {
      bool bad = false;
      for (const Vec3& v : c.mesh->vertices)
        for (float f : {v.x, v.y, v.z}) bad |= !(std::fabs(f) <= kWorldExtent);
      for (uint32_t i : c.mesh->indices) bad |= i >= c.mesh->vertices.size();
      if (bad) {
        auto fixed = std::make_shared<TriangleMesh>(*c.mesh);
        for (Vec3& v : fixed->vertices) v = position(v);
        size_t whole = fixed->indices.size() / 3 * 3;
        fixed->indices.resize(whole);
        for (uint32_t& i : fixed->indices)
          if (i >= fixed->vertices.size()) i = 0;
        if (fixed->vertices.empty()) fixed->indices.clear();
        if (!what) what = "a mesh vertex";
        c.mesh = std::move(fixed);
      }
    }
    return c;
  }
  BodyDef body(BodyDef d) {
    d.pose = pose(d.pose);
    for (ColliderDef& c : d.colliders) c = collider(c);
    d.mass = clamp(d.mass, kMinMass, kMaxMass, 1.0f, "a mass");
    d.centerOfMass = clamp(d.centerOfMass, -kMaxSize, kMaxSize, 0, "a centre of mass");
    d.friction = clamp(d.friction, 0, 100, 0.5f, "a friction");
    d.restitution = clamp(d.restitution, 0, 1, 0, "a restitution");
    d.linearDamping = clamp(d.linearDamping, 0, 1, 0, "a damping");
    d.angularDamping = clamp(d.angularDamping, 0, 1, 0.05f, "a damping");
    return d;
  }
  // Logs the first few fixes; true when something was fixed.
  bool report(const char* call) {
    if (!what) return false;
    static int reported = 0;
    if (reported < 8) {
      ++reported;
      Log::warning(std::string("physics: ") + call + " was given " + what +
                   " outside the world's bounds or not a number; brought inside them");
    }
    return true;
  }
};

}  // namespace

bool PhysicsWorld::withinBounds(const BodyDef& def) {
  Door d;
  d.body(def);
  return d.what == nullptr;
}

// ---- Body record
// ---------------------------------------------------------------------------------

struct PhysicsWorld::Body {
  BodyHandle handle;
  BodyKind kind = BodyKind::Static;
  uint64_t userId = 0;
  std::vector<uint64_t> colliderIds;
  Vec3 com;
  bool enabled = true;
  bool inWorld = false;
  float sweepRadius = 0;  // furthest collider extent from the centre of mass, for sub-step sizing

  BodyDef def;  // as last built; its pose is only the starting one
  std::vector<std::unique_ptr<btCollisionShape>> shapes;  // children first, compounds last
  std::vector<std::unique_ptr<btTriangleMesh>> meshData;
  std::unique_ptr<btRigidBody> rigid;                    // solid colliders
  std::unique_ptr<btCollisionObject> ghost;              // trigger colliders, no contact response
  std::vector<uint32_t> solidChildren, triggerChildren;  // part child index -> collider index
  bool solidCompound = false, triggerCompound = false;

  std::optional<Pose> kinematicTarget;
  Pose stepStart;
  BodyHandle followParent;
  Pose followLocal;
  btActionInterface* action = nullptr;

  Pose rootPose() const {
    if (rigid) {
      Pose p = fromBt(rigid->getWorldTransform());
      return com == Vec3{} ? p : p * Pose{-com, {}};
    }
    return fromBt(ghost->getWorldTransform());
  }
  uint32_t colliderOf(int part, int shapeIndex) const {
    const auto& children = part == kTriggerPart ? triggerChildren : solidChildren;
    bool compound = part == kTriggerPart ? triggerCompound : solidCompound;
    if (!compound || shapeIndex < 0 || shapeIndex >= (int)children.size()) return children[0];
    return children[shapeIndex];
  }
  ColliderRef ref(uint32_t collider) const {
    uint64_t id = colliderIds[collider] ? colliderIds[collider] : userId;
    return {handle, collider, id};
  }
};

// ---- Bullet objects and the pair filter
// ----------------------------------------------------------

struct PhysicsWorld::Impl {
  // Pairs of one body with itself (its triggers and its solids) and of a follower with the body it
  // follows never reach the narrow phase.
  struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
          !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
      auto* a =
          static_cast<Body*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
      auto* b =
          static_cast<Body*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
      if (!a || !b) return true;
      if (a == b) return false;
      if (a->followParent == b->handle || b->followParent == a->handle) return false;
      return true;
    }
  };

  // Bullet's stock pools hold 4,096 contact manifolds and 4,096 pair algorithms (about 4.4 MB,
  // all of it touched when the pools are built); a level has a few dozen pairs with a moving
  // body at a time. Past the pools' end Bullet takes more from the heap, so nothing is refused.
  static btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
  }
  btDefaultCollisionConfiguration config{poolSizes()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;

  using Pair = std::pair<ColliderRef, ColliderRef>;
  std::vector<Pair> triggerPairs, contactPairs;  // sorted; as of the last sub-step
  std::vector<Pair> curTrigger, curContact;      // scratch
  // The pairs as read from the manifolds last time, before sorting: when a sub-step finds the same
  // pairs in the same order, nothing began or ended and sorting them again would only cost time.
  std::vector<Pair> lastTrigger, lastContact;
  bool pairsEdited = false;      // triggerPairs / contactPairs changed outside collect()
  int tidiedLeaves[2] = {0, 0};  // broadphase set sizes at their last rebuild

  Impl(const PhysicsSettings& s) {
    world.setGravity(toBt(s.gravity));
    // Static bodies never move by themselves; teleports refresh their bounds explicitly.
    world.setForceUpdateAllAabbs(false);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  }
};

PhysicsWorld::PhysicsWorld(const PhysicsSettings& settings)
    : impl_(std::make_unique<Impl>(settings)), settings_(settings) {}

PhysicsWorld::~PhysicsWorld() {
  for (auto& b : bodies_)
    if (b && b->inWorld) removeFromWorld(*b);
}

PhysicsWorld::Body* PhysicsWorld::get(BodyHandle h) {
  if (h.generation == 0 || h.index >= bodies_.size()) return nullptr;
  Body* b = bodies_[h.index].get();
  return b && b->handle.generation == h.generation ? b : nullptr;
}
const PhysicsWorld::Body* PhysicsWorld::get(BodyHandle h) const {
  return const_cast<PhysicsWorld*>(this)->get(h);
}

// ---- Bodies
// ---------------------------------------------------------------------------------------

namespace {

std::unique_ptr<btCollisionShape> makeShape(const ColliderDef& c,
                                            std::vector<std::unique_ptr<btTriangleMesh>>& meshes) {
  switch (c.shape) {
    case ShapeKind::Box:
      return std::make_unique<btBoxShape>(toBt(c.halfExtents));
    case ShapeKind::Sphere:
      return std::make_unique<btSphereShape>(c.radius);
    case ShapeKind::Capsule:
      return std::make_unique<btCapsuleShape>(c.radius, std::max(0.0f, c.height - 2 * c.radius));
    case ShapeKind::Cylinder:
      return std::make_unique<btCylinderShape>(btVector3(c.radius, c.height * 0.5f, c.radius));
    case ShapeKind::Mesh: {
      assert(c.mesh && "a mesh collider needs its triangles");
      meshes.push_back(std::make_unique<btTriangleMesh>());
      btTriangleMesh* meshData = meshes.back().get();
      const auto& m = *c.mesh;
      for (size_t i = 0; i + 2 < m.indices.size(); i += 3)
        meshData->addTriangle(toBt(m.vertices[m.indices[i]]), toBt(m.vertices[m.indices[i + 1]]),
                              toBt(m.vertices[m.indices[i + 2]]));
      return std::make_unique<btBvhTriangleMeshShape>(meshData, true);
    }
  }
  return nullptr;
}

// Places both parts of a body; the ghost follows the body's frame, the rigid body its centre of
// mass.
void place(btRigidBody* rigid, btCollisionObject* ghost, Vec3 com, const Pose& p) {
  if (rigid) rigid->setWorldTransform(toBt(com == Vec3{} ? p : p * Pose{com, {}}));
  if (ghost) ghost->setWorldTransform(toBt(p));
}

float boundingRadius(const ColliderDef& c) {
  switch (c.shape) {
    case ShapeKind::Box:
      return c.halfExtents.length();
    case ShapeKind::Sphere:
      return c.radius;
    case ShapeKind::Capsule:
      return std::max(c.radius, c.height * 0.5f);
    case ShapeKind::Cylinder:
      return std::sqrt(c.radius * c.radius + c.height * c.height * 0.25f);
    case ShapeKind::Mesh:
      return 0;
  }
  return 0;
}

}  // namespace

// (Re)builds a body's Bullet objects from its definition. An existing rigid body object is kept and
// given the new shape, so anything holding on to it (the vehicle's wheels) stays valid.
void PhysicsWorld::build(Body& b) {
  const BodyDef& def = b.def;
  b.kind = def.kind;
  b.userId = def.userId;
  b.com = def.kind == BodyKind::Dynamic ? def.centerOfMass : Vec3{};
  b.colliderIds.clear();
  b.sweepRadius = 0;

  std::vector<uint32_t> solids, triggers;
  for (uint32_t i = 0; i < def.colliders.size(); ++i) {
    const ColliderDef& c = def.colliders[i];
    b.colliderIds.push_back(c.userId);
    assert((c.shape != ShapeKind::Mesh || (def.kind == BodyKind::Static && !c.trigger)) &&
           "a mesh collider must be a solid collider of a static body");
    (c.trigger ? triggers : solids).push_back(i);
    if (c.shape != ShapeKind::Mesh)
      b.sweepRadius =
          std::max(b.sweepRadius, (c.local.position - b.com).length() + boundingRadius(c));
  }

  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btTriangleMesh>> meshes;
  // One part (solids or triggers): a single shape, or a compound placed relative to `origin`.
  auto buildPart = [&](const std::vector<uint32_t>& list, Vec3 origin,
                       bool& compound) -> btCollisionShape* {
    if (list.empty()) return nullptr;
    const ColliderDef& first = def.colliders[list[0]];
    if (list.size() == 1 && isIdentity(first.local) && origin == Vec3{}) {
      shapes.push_back(makeShape(first, meshes));
      compound = false;
      return shapes.back().get();
    }
    auto comp = std::make_unique<btCompoundShape>(list.size() > 4);
    for (uint32_t idx : list) {
      const ColliderDef& c = def.colliders[idx];
      shapes.push_back(makeShape(c, meshes));
      comp->addChildShape(toBt(Pose{c.local.position - origin, c.local.rotation}),
                          shapes.back().get());
    }
    compound = true;
    shapes.push_back(std::move(comp));
    return shapes.back().get();
  };

  btCollisionShape* solidShape = buildPart(solids, b.com, b.solidCompound);
  btCollisionShape* triggerShape = buildPart(triggers, {}, b.triggerCompound);
  b.solidChildren = solids;
  b.triggerChildren = triggers;

  if (solidShape) {
    float mass = def.kind == BodyKind::Dynamic ? std::max(def.mass, 1e-3f) : 0.0f;
    btVector3 inertia(0, 0, 0);
    if (mass > 0) solidShape->calculateLocalInertia(mass, inertia);
    if (!b.rigid) {
      btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, solidShape, inertia);
      info.m_startWorldTransform = toBt(def.pose * Pose{b.com, {}});
      b.rigid = std::make_unique<btRigidBody>(info);
    } else {
      b.rigid->setCollisionShape(solidShape);
      b.rigid->setMassProps(mass, inertia);
      b.rigid->updateInertiaTensor();
    }
    btRigidBody& r = *b.rigid;
    r.setFriction(def.friction);
    r.setRestitution(def.restitution);
    r.setDamping(def.linearDamping, def.angularDamping);
    int flags = r.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (def.kind == BodyKind::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (def.kind == BodyKind::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
    r.setCollisionFlags(flags);
    if (def.kind == BodyKind::Kinematic)
      r.forceActivationState(DISABLE_DEACTIVATION);
    else if (r.getActivationState() == DISABLE_DEACTIVATION && !def.keepAwake)
      r.forceActivationState(ACTIVE_TAG);
    if (def.keepAwake && def.kind == BodyKind::Dynamic)
      r.forceActivationState(DISABLE_DEACTIVATION);
    r.setUserPointer(&b);
    r.setUserIndex(kSolidPart);
  } else {
    assert(def.kind != BodyKind::Dynamic && "a dynamic body needs a solid collider");
    b.rigid.reset();
  }

  b.ghost.reset();
  if (triggerShape) {
    b.ghost = std::make_unique<btCollisionObject>();
    b.ghost->setCollisionShape(triggerShape);
    b.ghost->setWorldTransform(toBt(def.pose));
    int flags = btCollisionObject::CF_NO_CONTACT_RESPONSE;
    flags |= def.kind == BodyKind::Static ? btCollisionObject::CF_STATIC_OBJECT
                                          : btCollisionObject::CF_KINEMATIC_OBJECT;
    b.ghost->setCollisionFlags(flags);
    // A trigger that stays put sleeps: it is only tested against things that are awake.
    b.ghost->forceActivationState(def.kind == BodyKind::Static ? ISLAND_SLEEPING
                                                               : DISABLE_DEACTIVATION);
    b.ghost->setUserPointer(&b);
    b.ghost->setUserIndex(kTriggerPart);
  }
  b.shapes.swap(shapes);  // the old shapes go only now that nothing points at them
  b.meshData.swap(meshes);
}

BodyHandle PhysicsWorld::addBody(const BodyDef& given) {
  assert(!stepping_ && "bodies are added between steps");
  assert(!given.colliders.empty() && "a body needs at least one collider");
  Door door;
  BodyDef def = door.body(given);
  door.report("addBody");
  auto body = std::make_unique<Body>();
  Body& b = *body;
  b.def = def;
  b.enabled = def.enabled;
  build(b);

  uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = (uint32_t)bodies_.size();
    bodies_.emplace_back();
    generations_.push_back(0);
    slotEnabled_.push_back(0);
  }
  b.handle = {index, ++generations_[index]};
  slotEnabled_[index] = b.enabled;
  bodies_[index] = std::move(body);
  ++liveBodies_;
  if (b.enabled) addToWorld(b);
  return b.handle;
}

// Keeps the body's handle, pose and velocity; pairs of colliders that keep their user id carry over
// (no exit and no new enter), the others end silently.
void PhysicsWorld::rebuild(Body& b) {
  assert(!stepping_ && "bodies are changed between steps");
  bool wasIn = b.inWorld;
  removeFromWorld(b);
  Pose pose = b.rootPose();
  Vec3 v = b.rigid ? fromBt(b.rigid->getLinearVelocity()) : Vec3{};
  Vec3 w = b.rigid ? fromBt(b.rigid->getAngularVelocity()) : Vec3{};
  std::vector<uint64_t> oldIds = b.colliderIds;
  b.def.pose = pose;
  build(b);
  place(b.rigid.get(), b.ghost.get(), b.com, pose);
  if (b.rigid) {
    b.rigid->setInterpolationWorldTransform(b.rigid->getWorldTransform());
    if (b.kind == BodyKind::Dynamic) {
      b.rigid->setLinearVelocity(toBt(v));
      b.rigid->setAngularVelocity(toBt(w));
    } else {
      b.rigid->setLinearVelocity({0, 0, 0});
      b.rigid->setAngularVelocity({0, 0, 0});
    }
  }
  auto remap = [&](std::vector<Impl::Pair>& pairs) {
    for (auto& p : pairs)
      for (ColliderRef* r : {&p.first, &p.second}) {
        if (r->body != b.handle) continue;
        uint64_t id = r->collider < oldIds.size() ? oldIds[r->collider] : 0;
        auto it =
            id ? std::find(b.colliderIds.begin(), b.colliderIds.end(), id) : b.colliderIds.end();
        if (it == b.colliderIds.end()) {
          r->body = {};  // marks the pair for removal
        } else {
          r->collider = uint32_t(it - b.colliderIds.begin());
        }
      }
    std::erase_if(
        pairs, [](const Impl::Pair& p) { return p.first.body.isNull() || p.second.body.isNull(); });
    std::sort(pairs.begin(), pairs.end());
  };
  remap(impl_->triggerPairs);
  remap(impl_->contactPairs);
  impl_->pairsEdited = true;
  if (wasIn) addToWorld(b);
}

void PhysicsWorld::setColliders(BodyHandle h, const std::vector<ColliderDef>& colliders) {
  Body* b = get(h);
  if (!b) return;
  assert(!colliders.empty() && "a body needs at least one collider");
  Door door;
  b->def.colliders.clear();
  for (const ColliderDef& c : colliders) b->def.colliders.push_back(door.collider(c));
  door.report("setColliders");
  rebuild(*b);
}

void PhysicsWorld::setKind(BodyHandle h, BodyKind kind) {
  Body* b = get(h);
  if (!b || b->kind == kind) return;
  b->def.kind = kind;
  b->kinematicTarget.reset();
  rebuild(*b);
}

void PhysicsWorld::setColliderPose(BodyHandle h, uint32_t collider, const Pose& given) {
  Door door;
  const Pose local = door.pose(given);
  door.report("setColliderPose");
  Body* b = get(h);
  if (!b || collider >= b->def.colliders.size()) return;
  ColliderDef& c = b->def.colliders[collider];
  if (c.local.position == local.position && c.local.rotation == local.rotation) return;
  c.local = local;
  bool trigger = c.trigger;
  auto& children = trigger ? b->triggerChildren : b->solidChildren;
  bool compound = trigger ? b->triggerCompound : b->solidCompound;
  btCollisionObject* co =
      trigger ? static_cast<btCollisionObject*>(b->ghost.get()) : b->rigid.get();
  auto it = std::find(children.begin(), children.end(), collider);
  if (!compound || !co || it == children.end()) {
    rebuild(*b);
    return;
  }
  // Moving a part inside its compound keeps contacts warm (forks rising under a load).
  Vec3 origin = trigger ? Vec3{} : b->com;
  auto* comp = static_cast<btCompoundShape*>(co->getCollisionShape());
  comp->updateChildTransform(int(it - children.begin()),
                             toBt(Pose{local.position - origin, local.rotation}), true);
  if (b->inWorld) impl_->world.updateSingleAabb(co);
}

void PhysicsWorld::addToWorld(Body& b) {
  if (b.inWorld) return;
  auto& w = impl_->world;
  if (b.rigid) {
    w.addRigidBody(b.rigid.get(), groupOf(b.kind, false), maskOf(b.kind, false));
    if (b.kind == BodyKind::Dynamic) b.rigid->activate(true);
  }
  if (b.ghost) {
    w.addCollisionObject(b.ghost.get(), groupOf(b.kind, true), maskOf(b.kind, true));
    b.ghost->setWorldTransform(toBt(b.rootPose()));
    w.updateSingleAabb(b.ghost.get());
  }
  if (b.action) w.addAction(b.action);
  b.inWorld = true;
  movingStale_ = true;
}

void PhysicsWorld::removeFromWorld(Body& b) {
  if (!b.inWorld) return;
  auto& w = impl_->world;
  if (b.action) w.removeAction(b.action);
  if (b.ghost) w.removeCollisionObject(b.ghost.get());
  if (b.rigid) w.removeRigidBody(b.rigid.get());
  b.inWorld = false;
  movingStale_ = true;
}

void PhysicsWorld::dropPairs(BodyHandle h) {
  auto involves = [h](const Impl::Pair& p) { return p.first.body == h || p.second.body == h; };
  std::erase_if(impl_->triggerPairs, involves);
  std::erase_if(impl_->contactPairs, involves);
  impl_->pairsEdited = true;
}

void PhysicsWorld::removeBody(BodyHandle h) {
  assert(!stepping_ && "bodies are removed between steps");
  Body* b = get(h);
  if (!b) return;
  for (auto& other : bodies_)
    if (other && other->followParent == h) setFollow(other->handle, {}, {});
  removeFromWorld(*b);
  dropPairs(h);
  bodies_[h.index].reset();
  slotEnabled_[h.index] = 0;
  freeSlots_.push_back(h.index);
  --liveBodies_;
}

bool PhysicsWorld::valid(BodyHandle h) const { return get(h) != nullptr; }

void PhysicsWorld::setEnabled(BodyHandle h, bool on) {
  assert(!stepping_ && "bodies are enabled and disabled between steps");
  Body* b = get(h);
  if (!b || b->enabled == on) return;
  b->enabled = on;
  slotEnabled_[h.index] = on;
  if (on) {
    addToWorld(*b);
  } else {
    removeFromWorld(*b);
    dropPairs(h);
  }
}

// Asked for every body of the level every step (the scene sync): answered from the small per-slot
// arrays, without touching the body record.
bool PhysicsWorld::enabled(BodyHandle h) const {
  return h.generation != 0 && h.index < generations_.size() &&
         generations_[h.index] == h.generation && slotEnabled_[h.index];
}
BodyKind PhysicsWorld::kind(BodyHandle h) const {
  const Body* b = get(h);
  return b ? b->kind : BodyKind::Static;
}
uint64_t PhysicsWorld::userId(BodyHandle h) const {
  const Body* b = get(h);
  return b ? b->userId : 0;
}
uint64_t PhysicsWorld::colliderUserId(BodyHandle h, uint32_t collider) const {
  const Body* b = get(h);
  if (!b || collider >= b->colliderIds.size()) return 0;
  return b->ref(collider).userId;
}

Pose PhysicsWorld::pose(BodyHandle h) const {
  const Body* b = get(h);
  return b ? b->rootPose() : Pose{};
}

void PhysicsWorld::teleport(BodyHandle h, const Pose& given) {
  Door door;
  const Pose p = door.pose(given);
  door.report("teleport");
  Body* b = get(h);
  if (!b) return;
  place(b->rigid.get(), b->ghost.get(), b->com, p);
  if (b->rigid) {
    b->rigid->setInterpolationWorldTransform(b->rigid->getWorldTransform());
    if (b->kind == BodyKind::Kinematic) {
      b->rigid->setLinearVelocity({0, 0, 0});
      b->rigid->setAngularVelocity({0, 0, 0});
      b->rigid->setInterpolationLinearVelocity({0, 0, 0});
      b->rigid->setInterpolationAngularVelocity({0, 0, 0});
    }
    if (b->kind == BodyKind::Dynamic) b->rigid->activate(true);
  }
  b->kinematicTarget.reset();
  if (b->inWorld) {
    if (b->rigid) impl_->world.updateSingleAabb(b->rigid.get());
    if (b->ghost) impl_->world.updateSingleAabb(b->ghost.get());
  }
}

void PhysicsWorld::setKinematicTarget(BodyHandle h, const Pose& given) {
  Door door;
  const Pose target = door.pose(given);
  door.report("setKinematicTarget");
  Body* b = get(h);
  assert((!b || b->kind == BodyKind::Kinematic) && "only kinematic bodies take targets");
  if (!b) return;
  if (!b->kinematicTarget) targeted_.push_back(h);
  b->kinematicTarget = target;
}

void PhysicsWorld::setFollow(BodyHandle h, BodyHandle parent, const Pose& given) {
  Door door;
  const Pose local = door.pose(given);
  door.report("setFollow");
  Body* b = get(h);
  if (!b) return;
  assert(b->kind == BodyKind::Kinematic && "only kinematic bodies follow another body");
  bool changed = b->followParent != parent;
  b->followParent = get(parent) ? parent : BodyHandle{};
  b->followLocal = local;
  if (changed && b->inWorld) {
    // Pairs with the parent were made under the old rule; let the filter decide again.
    auto* cache = impl_->broadphase.getOverlappingPairCache();
    if (b->rigid) cache->cleanProxyFromPairs(b->rigid->getBroadphaseHandle(), &impl_->dispatcher);
    if (b->ghost) cache->cleanProxyFromPairs(b->ghost->getBroadphaseHandle(), &impl_->dispatcher);
  }
}

Vec3 PhysicsWorld::linearVelocity(BodyHandle h) const {
  const Body* b = get(h);
  return b && b->rigid ? fromBt(b->rigid->getLinearVelocity()) : Vec3{};
}
Vec3 PhysicsWorld::angularVelocity(BodyHandle h) const {
  const Body* b = get(h);
  return b && b->rigid ? fromBt(b->rigid->getAngularVelocity()) : Vec3{};
}
void PhysicsWorld::setLinearVelocity(BodyHandle h, Vec3 given) {
  Door door;
  const Vec3 v = door.velocity(given);
  door.report("setLinearVelocity");
  Body* b = get(h);
  if (!b || !b->rigid || b->kind != BodyKind::Dynamic) return;
  b->rigid->setLinearVelocity(toBt(v));
  b->rigid->activate(true);
}
void PhysicsWorld::setAngularVelocity(BodyHandle h, Vec3 given) {
  Door door;
  const Vec3 w = door.velocity(given);
  door.report("setAngularVelocity");
  Body* b = get(h);
  if (!b || !b->rigid || b->kind != BodyKind::Dynamic) return;
  b->rigid->setAngularVelocity(toBt(w));
  b->rigid->activate(true);
}
bool PhysicsWorld::sleeping(BodyHandle h) const {
  const Body* b = get(h);
  return b && b->rigid && b->rigid->getActivationState() == ISLAND_SLEEPING;
}

btDiscreteDynamicsWorld* PhysicsWorld::bulletWorld() { return &impl_->world; }
btRigidBody* PhysicsWorld::bulletBody(BodyHandle h) {
  Body* b = get(h);
  return b ? b->rigid.get() : nullptr;
}

void PhysicsWorld::attachAction(BodyHandle h, btActionInterface* action) {
  assert(!stepping_);
  Body* b = get(h);
  if (!b) return;
  if (b->inWorld && b->action) impl_->world.removeAction(b->action);
  b->action = action;
  if (b->inWorld && action) impl_->world.addAction(action);
}

// ---- Stepping
// -------------------------------------------------------------------------------------

namespace {

float rotationAngle(Quat a, Quat b) {
  Quat d = b * a.conjugate();
  return 2.0f * std::acos(std::min(1.0f, std::fabs(d.w)));
}

}  // namespace

int PhysicsWorld::substepsFor(float dt) const {
  float travel = 0;
  for (const Body* p : moving_) {
    const Body& b = *p;
    if (b.kind == BodyKind::Dynamic) {
      if (!b.rigid->isActive()) continue;
      float v = b.rigid->getLinearVelocity().length() +
                b.rigid->getAngularVelocity().length() * b.sweepRadius;
      travel = std::max(travel, v * dt);
    } else if (b.kinematicTarget) {
      Pose now = b.rootPose();
      travel = std::max(
          travel, (b.kinematicTarget->position - now.position).length() +
                      rotationAngle(now.rotation, b.kinematicTarget->rotation) * b.sweepRadius);
    }
  }
  int n = (int)std::ceil(travel / std::max(settings_.maxTravelPerSubstep, 1e-4f));
  return std::clamp(n, 1, std::max(1, settings_.maxSubsteps));
}

// The bodies that can move by themselves, in handle order: static ones (most of a level) never
// need a look during the step.
void PhysicsWorld::refreshMoving() {
  moving_.clear();
  for (auto& p : bodies_)
    if (p && p->inWorld && p->kind != BodyKind::Static) moving_.push_back(p.get());
  movingStale_ = false;
}

void PhysicsWorld::step(float dt) {
  assert(!stepping_ && "step() is not reentrant");
  events_.clear();
  if (!(dt > 0)) return;
  if (movingStale_) refreshMoving();
  int n = substepsFor(dt);
  float h = dt / n;
  lastSubsteps_ = n;
  substepLength_ = h;
  stepping_ = true;

  for (Body* b : moving_)
    if (b->kinematicTarget) b->stepStart = b->rootPose();

  for (int s = 0; s < n; ++s) {
    float t = float(s + 1) / float(n);
    for (Body* p : moving_) {
      if (p->kind != BodyKind::Kinematic) continue;
      Body& b = *p;
      if (b.kinematicTarget) {
        Pose at{lerp(b.stepStart.position, b.kinematicTarget->position, t),
                slerp(b.stepStart.rotation, b.kinematicTarget->rotation, t)};
        if (s + 1 == n) at = *b.kinematicTarget;  // land exactly on the target
        place(b.rigid.get(), b.ghost.get(), b.com, at);
      } else if (const Body* parent = get(b.followParent)) {
        place(b.rigid.get(), b.ghost.get(), b.com, parent->rootPose() * b.followLocal);
      }
    }
    // The kinematic velocity Bullet uses for contacts comes from the move just made
    // (saveKinematicState).
    impl_->world.stepSimulation(h, 0, h);
    // A dynamic body's triggers follow its frame, a centre-of-mass offset away from the solids.
    for (Body* p : moving_) {
      if (p->kind != BodyKind::Dynamic || !p->ghost) continue;
      const btTransform& at = p->rigid->getWorldTransform();
      p->ghost->setWorldTransform(
          p->com == Vec3{} ? at : at * btTransform(btQuaternion::getIdentity(), toBt(-p->com)));
    }
    collect();
  }
  for (BodyHandle t : targeted_)
    if (Body* b = get(t)) b->kinematicTarget.reset();
  targeted_.clear();
  stepping_ = false;
  tidyBroadphase();
}

// The broadphase tree is built by inserting one body at a time, so its shape depends on the order
// things arrived in, and Bullet only patches it a little each step. After a batch of bodies settles
// in (a level loaded, a fleet of vehicles placed) the tree is rebuilt from scratch: with ~1,000
// vehicles an insertion-built tree made every wheel ray about 1.5x dearer. Bullet moves bodies
// that stopped moving into its fixed set a step or two after they come, so each set is checked on
// its own. Leaf bins of 8 cost about 1 ms for 2,000 bodies.
void PhysicsWorld::tidyBroadphase() {
  btDbvtBroadphase& bp = impl_->broadphase;
  for (int k = 0; k < 2; ++k) {
    int leaves = bp.m_sets[k].m_leaves;
    int& tidied = impl_->tidiedLeaves[k];
    if (leaves < tidied) tidied = leaves;
    if (leaves - tidied < std::max(16, tidied / 8)) continue;
    bp.m_sets[k].optimizeTopDown(8);
    tidied = leaves;
    // The fixed set was just rebuilt whole; Bullet's own passes over it would only reshuffle it.
    if (k == 1) bp.m_fixedleft = 0;
  }
}

// ---- Event collection
// -----------------------------------------------------------------------------

// Reads every contact manifold the step left behind. Trigger overlaps count only while some point
// is at or inside the surface (Bullet keeps points a little past separation); solid contacts count
// while the manifold has any point. Differences against the previous sub-step become events, in
// sorted order: exits, then enters, then contact starts.
void PhysicsWorld::collect() {
  auto& cur = impl_->curTrigger;
  auto& curC = impl_->curContact;
  cur.clear();
  curC.clear();
  btDispatcher* d = &impl_->dispatcher;
  int count = d->getNumManifolds();
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* m = d->getManifoldByIndexInternal(i);
    int points = m->getNumContacts();
    if (points == 0) continue;
    const Body* b0 = static_cast<const Body*>(m->getBody0()->getUserPointer());
    const Body* b1 = static_cast<const Body*>(m->getBody1()->getUserPointer());
    if (!b0 || !b1 || b0 == b1) continue;
    int part0 = m->getBody0()->getUserIndex(), part1 = m->getBody1()->getUserIndex();
    if (part0 == kSolidPart && part1 == kSolidPart) {
      if (b0->kind != BodyKind::Dynamic && b1->kind != BodyKind::Dynamic) continue;
      // The dynamic side comes first; between two dynamic bodies, the lower handle.
      bool swap = b0->kind != BodyKind::Dynamic ||
                  (b1->kind == BodyKind::Dynamic && b1->handle < b0->handle);
      for (int k = 0; k < points; ++k) {
        const btManifoldPoint& pt = m->getContactPoint(k);
        ColliderRef r0 = b0->ref(b0->colliderOf(part0, pt.m_index0));
        ColliderRef r1 = b1->ref(b1->colliderOf(part1, pt.m_index1));
        Impl::Pair pair = swap ? Impl::Pair{r1, r0} : Impl::Pair{r0, r1};
        // The points of one manifold mostly name the same pair: keep one of a run.
        if (curC.empty() || curC.back() != pair) curC.push_back(pair);
      }
      continue;
    }
    for (int k = 0; k < points; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      if (pt.getDistance() > 0) continue;
      ColliderRef r0 = b0->ref(b0->colliderOf(part0, pt.m_index0));
      ColliderRef r1 = b1->ref(b1->colliderOf(part1, pt.m_index1));
      if (part0 == kTriggerPart) cur.push_back({r0, r1});
      if (part1 == kTriggerPart) cur.push_back({r1, r0});
    }
  }
  if (!impl_->pairsEdited && cur == impl_->lastTrigger && curC == impl_->lastContact) return;
  impl_->lastTrigger = cur;
  impl_->lastContact = curC;
  impl_->pairsEdited = false;
  auto tidy = [](std::vector<Impl::Pair>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
  };
  tidy(cur);
  tidy(curC);

  auto& prev = impl_->triggerPairs;
  auto& prevC = impl_->contactPairs;
  // Exits: in prev, not in cur. Enters: in cur, not in prev.
  std::vector<Impl::Pair> diff;
  std::set_difference(prev.begin(), prev.end(), cur.begin(), cur.end(), std::back_inserter(diff));
  for (auto& p : diff) events_.push_back({PhysicsEventType::TriggerExit, p.first, p.second});
  diff.clear();
  std::set_difference(cur.begin(), cur.end(), prev.begin(), prev.end(), std::back_inserter(diff));
  for (auto& p : diff) events_.push_back({PhysicsEventType::TriggerEnter, p.first, p.second});
  diff.clear();
  std::set_difference(curC.begin(), curC.end(), prevC.begin(), prevC.end(),
                      std::back_inserter(diff));
  for (auto& p : diff) events_.push_back({PhysicsEventType::ContactBegin, p.first, p.second});
  prev.swap(cur);
  prevC.swap(curC);
}

// ---- Queries
// --------------------------------------------------------------------------------------

std::optional<RayHit> PhysicsWorld::raycast(Vec3 from, Vec3 to, const RayQuery& query) const {
  struct Callback : ExactRayCallback {
    const void* ignore = nullptr;
    bool hitTriggers = false;
    using ExactRayCallback::ExactRayCallback;
    bool staticOnly = false;
    bool accept(const btCollisionObject* co) const override {
      if (ignore && co->getUserPointer() == ignore) return false;
      if (staticOnly && !co->isStaticOrKinematicObject()) return false;
      return hitTriggers || co->hasContactResponse();
    }
  };
  Callback cb(toBt(from), toBt(to));
  cb.ignore = get(query.ignore);
  cb.hitTriggers = query.hitTriggers;
  cb.staticOnly = query.staticOnly;
  impl_->world.rayTest(toBt(from), toBt(to), cb);
  if (!cb.hasHit()) return std::nullopt;
  const Body* b = static_cast<const Body*>(cb.m_collisionObject->getUserPointer());
  if (!b) return std::nullopt;
  RayHit hit;
  hit.collider = b->ref(b->colliderOf(cb.m_collisionObject->getUserIndex(), cb.childIndex));
  hit.point = fromBt(cb.m_hitPointWorld);
  hit.normal = fromBt(cb.m_hitNormalWorld.normalized());
  hit.distance = (to - from).length() * cb.m_closestHitFraction;
  return hit;
}

std::optional<RayHit> PhysicsWorld::sphereCast(Vec3 from, Vec3 to, float radius,
                                               const RayQuery& query) const {
  if ((to - from).lengthSq() < 1e-8f) return std::nullopt;
  struct Callback : btCollisionWorld::ClosestConvexResultCallback {
    const void* ignore = nullptr;
    RayQuery q;
    Callback(const btVector3& a, const btVector3& b) : ClosestConvexResultCallback(a, b) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (ignore && co->getUserPointer() == ignore) return false;
      if (q.staticOnly && !co->isStaticOrKinematicObject()) return false;
      if (!q.hitTriggers && !co->hasContactResponse()) return false;
      return ClosestConvexResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
      // Touching at the start (an overlap the ball begins in) is no hit.
      if (r.m_hitFraction <= btScalar(1e-4)) return btScalar(1);
      return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
  };
  btSphereShape ball(std::max(0.01f, radius));
  btTransform a, b;
  a.setIdentity();
  b.setIdentity();
  a.setOrigin(toBt(from));
  b.setOrigin(toBt(to));
  Callback cb(a.getOrigin(), b.getOrigin());
  cb.ignore = get(query.ignore);
  cb.q = query;
  impl_->world.convexSweepTest(&ball, a, b, cb);
  if (!cb.hasHit() || !cb.m_hitCollisionObject) return std::nullopt;
  const Body* body = static_cast<const Body*>(cb.m_hitCollisionObject->getUserPointer());
  if (!body) return std::nullopt;
  RayHit hit;
  hit.collider = body->ref(body->colliderOf(cb.m_hitCollisionObject->getUserIndex(), -1));
  hit.point = fromBt(cb.m_hitPointWorld);
  hit.normal = fromBt(cb.m_hitNormalWorld.normalized());
  hit.distance = (to - from).length() * cb.m_closestHitFraction;
  return hit;
}

}  // namespace pf
