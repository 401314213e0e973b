// Sections: ids and helpers | colliders | rigid body | system: building bodies | system: the step |
// system: hooks | install.
#include "platform/physics/physics_components.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/engine/registry_fields.h"

namespace pf {

// ---- Ids and helpers
// ------------------------------------------------------------------------------

namespace {

// Index in the high half, generation in the low half: index 3, generation 2 gives
// 0x0000000300000002. A slot used again has a new generation and so a new key, which keeps an old
// entry from being taken for the new object's.
uint64_t idOf(LiveTable::Id id) { return (uint64_t(id.index) << 32) | id.generation; }
LiveTable::Id idFrom(uint64_t v) { return {uint32_t(v >> 32), uint32_t(v & 0xffffffffu)}; }

Pose worldPose(const SceneObject& o) {
  return {o.transform().position(), o.transform().rotation()};
}

Vec3 absScale(Vec3 s) { return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}; }

// Compares rotations component by component, so a quaternion and its negation count as different
// although they turn the same way. That costs a needless update, never a missed one.
bool near(const Pose& a, const Pose& b) {
  constexpr float eps = 1e-5f;
  Vec3 d = a.position - b.position;
  float q = std::fabs(a.rotation.x - b.rotation.x) + std::fabs(a.rotation.y - b.rotation.y) +
            std::fabs(a.rotation.z - b.rotation.z) + std::fabs(a.rotation.w - b.rotation.w);
  return d.lengthSq() < eps * eps && q < 4 * eps;
}

// Dimensions must match exactly and meshes are compared by pointer. MeshCollider::shape() makes a
// new mesh on each call, so a body with a mesh collider gets its colliders set again at every
// rebuild of its entry.
bool sameShape(const ColliderDef& a, const ColliderDef& b) {
  return a.shape == b.shape && a.halfExtents == b.halfExtents && a.radius == b.radius &&
         a.height == b.height && a.mesh == b.mesh && a.trigger == b.trigger &&
         a.userId == b.userId && near(a.local, b.local);
}

float angleBetween(Quat a, Quat b) {
  // The turn from a to b, in degrees. fabs picks the shorter way round, as q and -q are the same
  // rotation, and min keeps a w rounded just above 1 from making acos return NaN. A w of 0.9239
  // gives 2 * 22.5 = 45 degrees.
  Quat d = b * a.conjugate();
  return 2.0f * std::acos(std::min(1.0f, std::fabs(d.w))) * kRad2Deg;
}

}  // namespace

PhysicsSystem* physics() {
  Engine* e = Engine::currentPtr();
  return e ? e->system<PhysicsSystem>() : nullptr;
}

// ---- Colliders
// ------------------------------------------------------------------------------------

SceneObject* Collider::owner() const {
  RigidBody* rb = object().getInParent<RigidBody>();
  return rb ? rb->objectPtr() : objectPtr();
}

void Collider::refresh() {
  // Only flags the owner's entry; the body is rebuilt at the next flush(), so several changes in
  // one frame cost one rebuild.
  if (PhysicsSystem* p = physics()) p->markDirty(owner());
}
void Collider::onEnable() { refresh(); }
void Collider::onDisable() { refresh(); }

template <class T>
void Collider::describeCollider(ClassBuilder<T>& c) {
  c.field("isTrigger", &Collider::isTrigger);
  c.field("center", &Collider::center);
}

ColliderDef BoxCollider::shape(Vec3 scale) const {
  // size is the full edge length and the def wants half extents: size 2 at scale -3 gives 3. A
  // mirrored box is the same box, so the sign is dropped.
  return ColliderDef::box(size.mul(absScale(scale)) * 0.5f);
}
void BoxCollider::describe(ClassBuilder<BoxCollider>& c) {
  describeCollider(c);
  c.field("size", &BoxCollider::size, [](const Vec3& v) { return Range::size().checkEach(v); });
}

ColliderDef SphereCollider::shape(Vec3 scale) const {
  Vec3 s = absScale(scale);
  // A sphere can't be stretched, so the largest axis wins and the ball encloses the scaled shape:
  // radius 0.5 at scale (1, 2, 1) becomes 1.
  return ColliderDef::sphere(radius * std::max({s.x, s.y, s.z}));
}
void SphereCollider::describe(ClassBuilder<SphereCollider>& c) {
  describeCollider(c);
  c.field("radius", &SphereCollider::radius, Range::size());
}

namespace {
// The round section can't become an ellipse, so the radius takes the larger of x and z while the
// height takes y: radius 0.5 and height 2 at scale (2, 3, 1) give 1 and 6. The pose, trigger flag
// and user id are left for buildEntry() to fill in.
ColliderDef upright(ShapeKind kind, float radius, float height, Vec3 scale) {
  Vec3 s = absScale(scale);
  ColliderDef d;
  d.shape = kind;
  d.radius = radius * std::max(s.x, s.z);
  d.height = height * s.y;
  return d;
}
}  // namespace

ColliderDef CapsuleCollider::shape(Vec3 scale) const {
  return upright(ShapeKind::Capsule, radius, height, scale);
}
void CapsuleCollider::describe(ClassBuilder<CapsuleCollider>& c) {
  describeCollider(c);
  c.field("radius", &CapsuleCollider::radius, Range::size());
  c.field("height", &CapsuleCollider::height, Range::size());
}

ColliderDef CylinderCollider::shape(Vec3 scale) const {
  return upright(ShapeKind::Cylinder, radius, height, scale);
}
void CylinderCollider::describe(ClassBuilder<CylinderCollider>& c) {
  describeCollider(c);
  c.field("radius", &CylinderCollider::radius, Range::size());
  c.field("height", &CylinderCollider::height, Range::size());
}

// While a mesh is set here it wins over the authored vertices and triangles; passing null goes
// back to those.
void MeshCollider::setMesh(std::shared_ptr<const TriangleMesh> mesh) {
  mesh_ = std::move(mesh);
  refresh();
}

ColliderDef MeshCollider::shape(Vec3 scale) const {
  // Works on a copy because the scale is baked into the vertices below, and mesh_ is const and may
  // be shared with other colliders.
  auto m = std::make_shared<TriangleMesh>();
  if (mesh_) {
    *m = *mesh_;
  } else {
    m->vertices = vertices;
    for (int i : triangles)
      if (i >= 0 && size_t(i) < vertices.size()) m->indices.push_back(uint32_t(i));
    // Cuts a trailing partial triangle: 8 indices become 6.
    m->indices.resize(m->indices.size() / 3 * 3);
  }
  // The scale keeps its sign here, since a mirrored mesh is a different shape, unlike a mirrored
  // box.
  for (Vec3& v : m->vertices) v = v.mul(scale);
  ColliderDef d;
  d.shape = ShapeKind::Mesh;
  d.mesh = std::move(m);
  return d;
}
void MeshCollider::describe(ClassBuilder<MeshCollider>& c) {
  describeCollider(c);
  c.field("vertices", &MeshCollider::vertices);
  c.field("triangles", &MeshCollider::triangles);
}

PF_REGISTER(BoxCollider)
PF_REGISTER(SphereCollider)
PF_REGISTER(CapsuleCollider)
PF_REGISTER(CylinderCollider)
PF_REGISTER(MeshCollider)

// ---- Rigid body
// -----------------------------------------------------------------------------------

namespace {
// A rigid body arriving or leaving changes who owns the colliders below it.
void markSubtree(SceneObject& root) {
  PhysicsSystem* p = physics();
  if (!p) return;
  p->markDirty(&root);
  // Both possible owners are marked. A collider that had a static body of its own must give it up
  // when a rigid body above claims it, and the claiming body must take it in; when the rigid body
  // leaves, the same two entries change the other way.
  for (Collider* c : root.getAllInChildren<Collider>(true)) {
    p->markDirty(c->objectPtr());
    p->markDirty(c->owner());
  }
}
}  // namespace

Vec3 RigidBody::velocity() const {
  PhysicsSystem* p = physics();
  // bodyOf() builds pending changes first, so this also works right after the object was set up. A
  // missing body reads as zero.
  return p ? p->world().linearVelocity(p->bodyOf(object())) : Vec3{};
}
void RigidBody::setVelocity(Vec3 v) {
  // The world ignores this for a body that is not dynamic.
  if (PhysicsSystem* p = physics()) p->world().setLinearVelocity(p->bodyOf(object()), v);
}
Vec3 RigidBody::angularVelocity() const {
  PhysicsSystem* p = physics();
  return p ? p->world().angularVelocity(p->bodyOf(object())) : Vec3{};
}
void RigidBody::refresh() {
  if (PhysicsSystem* p = physics()) p->markDirty(objectPtr());
}
void RigidBody::onEnable() { markSubtree(object()); }
void RigidBody::onDisable() { markSubtree(object()); }

void RigidBody::describe(ClassBuilder<RigidBody>& c) {
  c.field("mass", &RigidBody::mass, Range::mass());
  c.field("isKinematic", &RigidBody::isKinematic);
  c.field("centerOfMass", &RigidBody::centerOfMass);
  c.field("friction", &RigidBody::friction);
  c.field("bounciness", &RigidBody::bounciness);
  c.field("drag", &RigidBody::drag);
  c.field("angularDrag", &RigidBody::angularDrag);
}
PF_REGISTER(RigidBody)

// ---- System: building bodies
// ----------------------------------------------------------------------

PhysicsSystem::PhysicsSystem(const PhysicsSettings& settings) : world_(settings) {}
PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::markDirty(SceneObject* owner) {
  if (!owner) return;
  // The first report creates the entry. Inserting into a std::map leaves other entries where they
  // are, so the pointers in withBody_ and dynamic_ stay valid until flush() erases something and
  // refills them.
  Entry& e = entries_[idOf(owner->liveId())];
  if (!e.owner) e.owner = owner;
  e.dirty = true;
  anyDirty_ = true;
}

void PhysicsSystem::flush() {
  if (!anyDirty_) return;
  // Cleared before the loop so that a mark made while entries are being built is kept for the next
  // flush.
  anyDirty_ = false;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.dirty) buildEntry(it->first, it->second);
    // An entry goes only when its owner is gone and its body removed, the state buildEntry()
    // leaves for a destroyed owner. An owner that merely lost its colliders keeps its entry, and
    // with it the disabled body and movedStatic.
    if (!it->second.owner && it->second.body.isNull()) {
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  // The step walks these lists, in the map's order, rather than the map itself.
  withBody_.clear();
  dynamic_.clear();
  for (auto& [key, e] : entries_) {
    if (e.body.isNull()) continue;
    withBody_.push_back(&e);
    if (e.kind == BodyKind::Dynamic) dynamic_.push_back(&e);
  }
}

// Brings one body in line with its owner: removes it if the owner is gone, disables it if no
// usable collider is left, otherwise creates it or changes only what differs. Must run between
// steps, as the world asserts that.
void PhysicsSystem::buildEntry(uint64_t, Entry& e) {
  e.dirty = false;
  SceneObject* o = e.owner.get();
  if (!o || o->destroyed()) {
    world_.removeBody(e.body);
    e.body = {};
    e.owner.reset();
    return;
  }
  // The owner's active colliders: its own and those below it that no nearer rigid body claims.
  std::vector<Collider*> found;
  if (o->activeInHierarchy())
    for (Collider* c : o->getAllInChildren<Collider>(false))
      if (c->isActiveAndEnabled() && c->owner() == o) found.push_back(c);
  RigidBody* rb = o->get<RigidBody>();
  BodyKind kind = rb ? (rb->isKinematic ? BodyKind::Kinematic : BodyKind::Dynamic)
                     : (e.movedStatic ? BodyKind::Kinematic : BodyKind::Static);
  bool anySolid =
      std::any_of(found.begin(), found.end(), [](Collider* c) { return !c->isTrigger; });
  // The world asserts at least one collider for every body and a solid one for a dynamic body. The
  // body is disabled rather than removed, so its handle survives until colliders return. Clearing
  // defs then makes the size check below fail, which forces the new colliders in.
  if (found.empty() || (kind == BodyKind::Dynamic && !anySolid)) {
    if (!e.body.isNull()) world_.setEnabled(e.body, false);
    e.colliders.clear();
    e.defs.clear();
    e.partsBelow = false;
    return;
  }

  Pose ownerPose = worldPose(*o);
  Pose toLocal = ownerPose.inverse();
  std::vector<ColliderDef> defs;
  e.colliders.clear();
  e.partsBelow = false;
  for (Collider* c : found) {
    Vec3 scale = c->transform().lossyScale();
    ColliderDef d = c->shape(scale);
    // Collider pose in the owner's frame. Poses carry no scale, so center is scaled by hand.
    // Unrotated, with the owner at x = 10, the collider's object at x = 12, center.x = 0.5 and
    // scale 2: 12 - 10 + 1 = 3.
    d.local = toLocal * worldPose(c->object()) * Pose{c->center.mul(scale), {}};
    d.trigger = c->isTrigger;
    // colliderOf() turns this id back into the component when the world reports an event or a ray
    // hit.
    d.userId = idOf(c->liveId());
    defs.push_back(std::move(d));
    // colliders and defs stay parallel, and their index is also the world's collider index, which
    // syncFromScene() passes to setColliderPose().
    e.colliders.push_back(c);
    e.partsBelow = e.partsBelow || c->objectPtr() != o;
  }

  if (!world_.valid(e.body)) {
    BodyDef def;
    def.kind = kind;
    def.pose = ownerPose;
    def.colliders = defs;
    def.userId = idOf(o->liveId());
    if (rb) {
      def.mass = rb->mass;
      def.centerOfMass = rb->centerOfMass;
      def.friction = rb->friction;
      def.restitution = rb->bounciness;
      def.linearDamping = rb->drag;
      def.angularDamping = rb->angularDrag;
      def.keepAwake = rb->keepAwake;
    }
    e.body = world_.addBody(def);
  } else {
    if (kind != e.kind) {
      world_.setKind(e.body, kind);
      // A body that was carried on its transform (a switched-off vehicle riding a turntable) starts
      // simulating at rest: the carrying move has ended by the time it is handed back, and the
      // last step of that move would otherwise keep it spinning or sliding on.
      if (e.kind == BodyKind::Kinematic && kind == BodyKind::Dynamic) {
        // Has to follow setKind(): the world carries the old velocity over into a dynamic body and
        // ignores velocities set on any other kind.
        world_.setLinearVelocity(e.body, {});
        world_.setAngularVelocity(e.body, {});
      }
    }
    // Setting colliders takes the body out of the world and rebuilds its shapes, so it is skipped
    // when the list is unchanged, order included.
    bool same = defs.size() == e.defs.size();
    for (size_t i = 0; same && i < defs.size(); ++i) same = sameShape(defs[i], e.defs[i]);
    if (!same) world_.setColliders(e.body, defs);
    if (!world_.enabled(e.body)) {
      world_.teleport(e.body, ownerPose);  // it may have been moved while away
      world_.setEnabled(e.body, true);
    } else if (o->transform().version() != e.ownerVersion) {
      // Moved since the last sync (a vehicle placed on its spawn point right after it was created):
      // the versions recorded below would otherwise hide the move from the next sync.
      world_.teleport(e.body, ownerPose);
    }
  }
  e.kind = kind;
  e.defs = std::move(defs);
  recordVersions(e);
}

// Marks the current transforms as already known to the world. Call it after each exchange between
// the two sides, or the next sync takes the change for a move made by the scene.
void PhysicsSystem::recordVersions(Entry& e) {
  if (SceneObject* o = e.owner.get()) e.ownerVersion = o->transform().version();
  e.colliderVersions.resize(e.colliders.size());
  for (size_t i = 0; i < e.colliders.size(); ++i)
    if (Collider* c = e.colliders[i].get()) e.colliderVersions[i] = c->transform().version();
}

BodyHandle PhysicsSystem::bodyOf(SceneObject& owner) {
  // Pending changes are built first. The handle may belong to a body that is currently disabled.
  flush();
  auto it = entries_.find(idOf(owner.liveId()));
  return it == entries_.end() ? BodyHandle{} : it->second.body;
}

Collider* PhysicsSystem::colliderOf(const ColliderRef& ref) const {
  // The cast relies on the id being that of a Behaviour, as buildEntry() writes it.
  auto* b = static_cast<Behaviour*>(LiveTable::lookup(idFrom(ref.userId)));
  return b ? dynamic_cast<Collider*>(b) : nullptr;
}

// ---- System: the step
// -----------------------------------------------------------------------------

// Scene -> physics for one owner: moves written to transforms since the last step. This runs for
// every body of the level every step, so an owner nothing moved costs one version check.
void PhysicsSystem::syncFromScene(Entry& e) {
  SceneObject* o = e.owner.get();
  // Moves made while the body is disabled are not lost: buildEntry() teleports it to the owner's
  // pose before enabling it again.
  if (!o || !world_.enabled(e.body)) return;
  uint64_t version = o->transform().version();
  if (version != e.ownerVersion) {
    Pose p = worldPose(*o);
    Pose now = world_.pose(e.body);
    // With the default limit of 2, a lift rising 0.1 in a step is a motion and a jump of 3 is a
    // teleport. A turn of more than 45 degrees in one step also counts as a jump.
    bool jump = distance(p.position, now.position) > teleportDistance ||
                angleBetween(p.rotation, now.rotation) > 45;
    if (e.kind == BodyKind::Dynamic || jump) {
      world_.teleport(e.body, p);  // a dynamic body keeps its velocity
    } else {
      // The world asserts that only kinematic bodies take targets, so the kind changes first.
      // movedStatic makes later rebuilds choose kinematic too. A static body that jumps is
      // teleported and stays static.
      if (e.kind == BodyKind::Static) {
        e.movedStatic = true;
        e.kind = BodyKind::Kinematic;
        world_.setKind(e.body, BodyKind::Kinematic);
      }
      // The step moves the body to this pose over its sub-steps, which gives it the velocity that
      // carries or pushes what touches it.
      world_.setKinematicTarget(e.body, p);
    }
    e.ownerVersion = version;
  }
  // Parts moved within the body (forks going up). A collider on the owner itself moves with it.
  if (!e.partsBelow) return;
  Pose toLocal;
  bool haveLocal = false;
  for (size_t i = 0; i < e.colliders.size(); ++i) {
    Collider* c = e.colliders[i].get();
    if (!c || c->objectPtr() == o) continue;
    uint64_t cv = c->transform().version();
    if (cv == e.colliderVersions[i]) continue;
    e.colliderVersions[i] = cv;
    // The owner's inverse pose is worked out once, and only if some part has changed.
    if (!haveLocal) {
      toLocal = worldPose(*o).inverse();
      haveLocal = true;
    }
    Pose local =
        toLocal * worldPose(c->object()) * Pose{c->center.mul(c->transform().lossyScale()), {}};
    // Only a change relative to the owner reaches the world. The def is updated as well, so the
    // next rebuild compares against the live pose. This moves the shape but does not resize it;
    // sizes are read again in buildEntry().
    if (!near(local, e.defs[i].local)) {
      e.defs[i].local = local;
      world_.setColliderPose(e.body, uint32_t(i), local);
    }
  }
}

void PhysicsSystem::fixedStep(Engine&, float dt) {
  // The order matters: pending bodies are built, scene moves go in, the world steps, results go
  // back to the transforms, and only then do hooks run, so they see the poses after the step.
  flush();
  for (Entry* e : withBody_) syncFromScene(*e);
  world_.step(dt);
  // Physics -> scene: dynamic bodies move their owners.
  for (Entry* dyn : dynamic_) {
    Entry& e = *dyn;
    // A sleeping body has not moved, so its transform is left alone.
    if (e.kind != BodyKind::Dynamic || !world_.enabled(e.body) || world_.sleeping(e.body)) continue;
    SceneObject* o = e.owner.get();
    if (!o) continue;
    Pose p = world_.pose(e.body);
    o->transform().setPosition(p.position);
    o->transform().setRotation(p.rotation);
    // Without this the next sync would see the transforms just written as a move by the scene and
    // teleport each awake body every step.
    recordVersions(e);
  }
  deliver();
}

// ---- System: hooks
// --------------------------------------------------------------------------------

void PhysicsSystem::deliver() {
  if (world_.events().empty()) return;
  std::vector<PhysicsEvent> events = world_.events();  // hooks may change the world
  // Owner pairs already told in this step: three colliders of one vehicle landing on the same
  // floor give three events but one onCollision per side. The world orders each contact pair
  // consistently, so (a, b) does not come back as (b, a).
  std::set<std::pair<uint64_t, uint64_t>> collided;
  auto behavioursOf = [](SceneObject& o) {
    // A copy, held by Ref, because a hook may add, remove or destroy behaviours of the object
    // being walked.
    std::vector<Ref<Behaviour>> list;
    for (auto& b : o.behaviours()) list.push_back(b.get());
    return list;
  };
  for (const PhysicsEvent& ev : events) {
    Collider* self = colliderOf(ev.self);
    Collider* other = colliderOf(ev.other);
    // A collider switched off by an earlier hook of this step says nothing more.
    if (!self || !other || !self->isActiveAndEnabled() || !other->isActiveAndEnabled()) continue;
    // Checked before each call, since an earlier hook may have destroyed the other collider.
    Ref<Collider> otherRef = other;
    // The world puts the trigger first, so only the trigger's object is told. When two triggers
    // overlap, each gets an event of its own.
    if (ev.type != PhysicsEventType::ContactBegin) {
      bool enter = ev.type == PhysicsEventType::TriggerEnter;
      for (Ref<Behaviour>& b : behavioursOf(self->object())) {
        if (!otherRef) break;
        if (!b || !b->isActiveAndEnabled()) continue;
        if (enter)
          b->onTriggerEnter(*otherRef);
        else
          b->onTriggerExit(*otherRef);
      }
      continue;
    }
    Ref<SceneObject> a = self->owner(), b = other->owner();
    if (!a || !b || !collided.insert({idOf(a->liveId()), idOf(b->liveId())}).second) continue;
    for (auto [me, them] : {std::pair{a, b}, std::pair{b, a}}) {
      // A hook on the first side may have destroyed either owner; the second side is then not
      // told.
      if (!me || !them) break;
      for (Ref<Behaviour>& h : behavioursOf(*me)) {
        if (!them) break;
        if (h && h->isActiveAndEnabled()) h->onCollision(*them);
      }
    }
  }
}

std::optional<RaycastHit> PhysicsSystem::raycast(Vec3 from, Vec3 direction, float maxDistance,
                                                 bool hitTriggers, SceneObject* ignoreOwner) {
  // Makes new and changed colliders visible to the ray. Plain transform moves since the last step
  // are not, as they reach the world only in fixedStep().
  flush();
  RayQuery q;
  q.hitTriggers = hitTriggers;
  // Skips the owner's whole body with all its colliders. An owner without a body gives a null
  // handle, which ignores nothing.
  if (ignoreOwner) q.ignore = bodyOf(*ignoreOwner);
  // Normalizing makes maxDistance a world length whatever the direction's length: (0, 0, 5) with a
  // limit of 10 ends 10 away.
  auto hit = world_.raycast(from, from + direction.normalized() * maxDistance, q);
  if (!hit) return std::nullopt;
  Collider* c = colliderOf(hit->collider);
  if (!c) return std::nullopt;
  return RaycastHit{c, hit->point, hit->normal, hit->distance};
}

// ---- Install
// --------------------------------------------------------------------------------------

void installPhysics(Engine& engine, const PhysicsSettings& settings) {
  // A second call keeps the running system, and its settings are ignored.
  if (!engine.system<PhysicsSystem>()) engine.addSystem(std::make_unique<PhysicsSystem>(settings));
}

}  // namespace pf
