// Physics on scene objects: collider and rigid body components, and the engine system that keeps
// the physics world in step with the scene.
//
// Sections: Collider and its shapes | RigidBody | PhysicsSystem
//
// Who owns a body: a collider joins the body of the nearest object at or above it that carries a
// RigidBody (a vehicle's nose and tail markers join the vehicle). A collider with no RigidBody
// above it is static level geometry with a body of its own object. A static collider whose object
// is moved by a script or a clip becomes kinematic at its first move, so what rests on it rides
// along (lifts, elevators, turntables, barrier arms).
//
// Hooks: trigger enter/exit go to the behaviours of the trigger collider's object, with the other
// collider; a solid contact start goes to the behaviours of both bodies' owner objects, with the
// other owner. They are delivered after each physics step, never while Bullet iterates.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/physics/physics_world.h"

namespace pf {

// ---- Collider and its shapes
// ---------------------------------------------------------------------

class Collider : public Behaviour {
 public:
  bool isTrigger = false;
  Vec3 center;  // offset of the shape in the object's frame

  // The shape at the object's world scale, before `center` and the object's pose are applied.
  virtual ColliderDef shape(Vec3 scale) const = 0;

  // The object whose body this collider is part of.
  SceneObject* owner() const;
  // Call after changing a shape field at run time.
  void refresh();

  void onEnable() override;
  void onDisable() override;

 protected:
  template <class T>
  static void describeCollider(ClassBuilder<T>& c);
};

class BoxCollider : public Collider {
 public:
  Vec3 size{1, 1, 1};
  ColliderDef shape(Vec3 scale) const override;
  static void describe(ClassBuilder<BoxCollider>& c);
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  ColliderDef shape(Vec3 scale) const override;
  static void describe(ClassBuilder<SphereCollider>& c);
};

// Capsules and cylinders stand along the object's Y axis; height is end to end.
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f, height = 2;
  ColliderDef shape(Vec3 scale) const override;
  static void describe(ClassBuilder<CapsuleCollider>& c);
};

class CylinderCollider : public Collider {
 public:
  float radius = 0.5f, height = 2;
  ColliderDef shape(Vec3 scale) const override;
  static void describe(ClassBuilder<CylinderCollider>& c);
};

// Static triangle geometry: authored as vertices and index triples, or handed a mesh in code.
class MeshCollider : public Collider {
 public:
  std::vector<Vec3> vertices;
  std::vector<int> triangles;
  void setMesh(std::shared_ptr<const TriangleMesh> mesh);
  ColliderDef shape(Vec3 scale) const override;
  static void describe(ClassBuilder<MeshCollider>& c);

 private:
  std::shared_ptr<const TriangleMesh> mesh_;
};

// ---- RigidBody
// -----------------------------------------------------------------------------------

class RigidBody : public Behaviour {
 public:
  float mass = 1;
  bool isKinematic = false;
  Vec3 centerOfMass;
  float friction = 0.5f, bounciness = 0;
  float drag = 0, angularDrag = 0.05f;
  bool keepAwake = false;  // set by parts that need every step (the vehicle's wheels)

  Vec3 velocity() const;
  void setVelocity(Vec3 v);
  Vec3 angularVelocity() const;
  // Call after changing isKinematic or mass at run time.
  void refresh();

  void onEnable() override;
  void onDisable() override;
  static void describe(ClassBuilder<RigidBody>& c);
};

// ---- PhysicsSystem
// -------------------------------------------------------------------------------

struct RaycastHit {
  Collider* collider = nullptr;
  Vec3 point, normal;
  float distance = 0;
};

class PhysicsSystem : public EngineSystem {
 public:
  explicit PhysicsSystem(const PhysicsSettings& settings = {});
  ~PhysicsSystem() override;

  PhysicsWorld& world() { return world_; }

  // The body of an owner object, built now if changes are pending; null handle if it has none.
  BodyHandle bodyOf(SceneObject& owner);
  Collider* colliderOf(const ColliderRef& ref) const;
  std::optional<RaycastHit> raycast(Vec3 from, Vec3 direction, float maxDistance,
                                    bool hitTriggers = false, SceneObject* ignoreOwner = nullptr);

  // Colliders and rigid bodies report here when they come and go.
  void markDirty(SceneObject* owner);

  void fixedStep(Engine& engine, float dt) override;

  // A move this long in one step is a teleport, not a motion that pushes things.
  float teleportDistance = 2.0f;

 private:
  struct Entry {
    Ref<SceneObject> owner;
    BodyHandle body;
    std::vector<Ref<Collider>> colliders;
    std::vector<ColliderDef> defs;
    std::vector<uint64_t> colliderVersions;
    uint64_t ownerVersion = 0;
    BodyKind kind = BodyKind::Static;
    bool movedStatic = false;  // a static owner that was moved: simulated as kinematic from then on
    bool dirty = true;
    bool partsBelow = false;  // some collider sits on an object below the owner
  };
  void flush();
  void buildEntry(uint64_t key, Entry& e);
  void syncFromScene(Entry& e);
  void recordVersions(Entry& e);
  void deliver();

  PhysicsWorld world_;
  std::map<uint64_t, Entry> entries_;  // by owner id: a stable order
  std::vector<Entry*> withBody_,
      dynamic_;  // entries with a body, and the dynamic ones, as of flush()
  bool anyDirty_ = false;
};

void installPhysics(Engine& engine, const PhysicsSettings& settings = {});
// The running engine's physics, or null when none is installed.
PhysicsSystem* physics();

}  // namespace pf
