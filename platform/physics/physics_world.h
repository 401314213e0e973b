// The physics world: rigid bodies, colliders, trigger volumes and contacts over Bullet.
//
// Sections: shapes and body definitions; handles and events; PhysicsWorld.
//
// A body is one thing that moves as a whole (a crate, a wall, a vehicle chassis, a lift platform).
// It holds one or more colliders, each with a local pose and its own user id, so the engine can
// tell which part of a vehicle (body, nose marker, tail marker) touched something. Colliders
// flagged as triggers never push anything; they only report enter/exit against other colliders.
//
// Events are collected after every internal sub-step into one list in a fixed order, and handed out
// after step() returns: nothing calls back into game code while Bullet iterates.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/misc/math.h"

class btDiscreteDynamicsWorld;
class btRigidBody;
class btActionInterface;

namespace pf {

// ---- Shapes and body definitions ----------------------------------------------------------------

enum class ShapeKind { Box, Sphere, Capsule, Cylinder, Mesh };
enum class BodyKind { Static, Dynamic, Kinematic };

struct Pose {
  Vec3 position;
  Quat rotation;
  // World pose of a point given in this pose's local frame.
  Pose operator*(const Pose& local) const {
    return {position + rotation.rotate(local.position), (rotation * local.rotation).normalized()};
  }
  Pose inverse() const {
    Quat inv = rotation.conjugate();
    return {inv.rotate(-position), inv};
  }
};

// Triangle soup for static level geometry; indices are triples into vertices.
struct TriangleMesh {
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;
};

struct ColliderDef {
  ShapeKind shape = ShapeKind::Box;
  Vec3 halfExtents{0.5f, 0.5f, 0.5f};  // box
  float radius = 0.5f;                 // sphere, capsule, cylinder
  float height = 2.0f;  // capsule (end to end, caps included) and cylinder, along local Y
  std::shared_ptr<const TriangleMesh>
      mesh;    // Mesh: static bodies only, and the body's only collider
  Pose local;  // pose in the body's frame
  bool trigger = false;
  uint64_t userId = 0;  // 0: events report the body's user id for this collider

  static ColliderDef box(Vec3 halfExtents, Pose local = {}) {
    ColliderDef c;
    c.halfExtents = halfExtents;
    c.local = local;
    return c;
  }
  static ColliderDef sphere(float radius, Pose local = {}) {
    ColliderDef c;
    c.shape = ShapeKind::Sphere;
    c.radius = radius;
    c.local = local;
    return c;
  }
};

struct BodyDef {
  BodyKind kind = BodyKind::Static;
  Pose pose;
  std::vector<ColliderDef> colliders;
  uint64_t userId = 0;
  float mass = 1.0f;  // dynamic bodies only
  Vec3 centerOfMass;  // in the body's frame; dynamic bodies only
  float friction = 0.5f;
  float restitution = 0.0f;
  float linearDamping = 0.0f;
  float angularDamping = 0.05f;
  bool enabled = true;
  bool keepAwake = false;  // dynamic bodies that must be simulated every step (vehicles)
};

// ---- Handles and events
// --------------------------------------------------------------------------

// Small, copyable and safe to keep: a handle whose body was removed stops being valid().
struct BodyHandle {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 never names a body
  bool isNull() const { return generation == 0; }
  auto operator<=>(const BodyHandle&) const = default;
};

struct ColliderRef {
  BodyHandle body;
  uint32_t collider = 0;  // index into the BodyDef's colliders
  uint64_t userId = 0;    // the collider's user id, or the body's when the collider has none
  auto operator<=>(const ColliderRef&) const = default;
};

enum class PhysicsEventType { TriggerEnter, TriggerExit, ContactBegin };

// TriggerEnter/Exit: `self` is the trigger collider, `other` what entered or left it. When two
// triggers overlap, each gets its own event. ContactBegin: `self` is a dynamic body's collider and
// `other` the solid collider it started touching (static, kinematic or another dynamic body).
struct PhysicsEvent {
  PhysicsEventType type;
  ColliderRef self;
  ColliderRef other;
};

struct RayHit {
  ColliderRef collider;
  Vec3 point;
  Vec3 normal;
  float distance = 0;
};

struct RayQuery {
  bool hitTriggers = false;
  BodyHandle ignore;  // a body the ray passes through (the caster's own)
  bool staticOnly = false;  // only static and kinematic bodies (the level, its decks), no props
};

struct PhysicsSettings {
  Vec3 gravity{0, -9.81f, 0};
  // Fast bodies are stepped in smaller sub-steps so nothing moves further than this in one of them:
  // a thin wall or a shallow trigger cannot be jumped over.
  // Below half the thickness of the thinnest wall plus the smallest fast body, so a contact is
  // always seen before the centres pass each other.
  float maxTravelPerSubstep = 0.15f;
  int maxSubsteps = 12;
};

// ---- The world
// -----------------------------------------------------------------------------------

class PhysicsWorld {
 public:
  explicit PhysicsWorld(const PhysicsSettings& settings = {});
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Advances by dt seconds (the fixed step). events() then lists what started and ended during it.
  void step(float dt);
  const std::vector<PhysicsEvent>& events() const { return events_; }
  int lastSubsteps() const { return lastSubsteps_; }

  // Bodies. Adding, removing and enabling are for outside step(). Removing or disabling a body
  // drops its trigger pairs and contacts silently (no exit events); enabling it again while it
  // overlaps a trigger reports a fresh enter.
  // Every pose, size, mass and velocity given to the world is brought inside the world's bounds
  // (kWorldExtent, kMinSize..kMaxSize, kMinMass..kMaxMass in math.h; NaN to a default) with a
  // warning line, so no caller can hand Bullet a value that corrupts it.
  BodyHandle addBody(const BodyDef& def);
  static bool withinBounds(const BodyDef& def);  // true when addBody would take it as it is
  void removeBody(BodyHandle h);
  bool valid(BodyHandle h) const;
  void setEnabled(BodyHandle h, bool enabled);
  bool enabled(BodyHandle h) const;
  BodyKind kind(BodyHandle h) const;
  uint64_t userId(BodyHandle h) const;
  uint64_t colliderUserId(BodyHandle h, uint32_t collider) const;
  size_t bodyCount() const { return liveBodies_; }

  // Changing a body in place keeps its handle, pose and velocity. Trigger pairs and contacts of
  // colliders that keep their user id carry over; the others end silently.
  void setColliders(BodyHandle h, const std::vector<ColliderDef>& colliders);
  void setColliderPose(BodyHandle h, uint32_t collider, const Pose& local);
  void setKind(BodyHandle h, BodyKind kind);

  // Pose of the body's frame (not its centre of mass).
  Pose pose(BodyHandle h) const;
  // Moves the body at once. A dynamic body keeps its velocity; a kinematic one stops.
  void teleport(BodyHandle h, const Pose& pose);
  // Kinematic bodies: reach this pose by the end of the next step, moving at the velocity that
  // takes, so dynamic bodies resting on it ride along.
  void setKinematicTarget(BodyHandle h, const Pose& target);
  // Kinematic bodies: follow another body at a fixed local pose every sub-step (forklift forks).
  // A null parent stops following.
  void setFollow(BodyHandle h, BodyHandle parent, const Pose& local);

  Vec3 linearVelocity(BodyHandle h) const;
  Vec3 angularVelocity(BodyHandle h) const;  // radians per second
  void setLinearVelocity(BodyHandle h, Vec3 v);
  void setAngularVelocity(BodyHandle h, Vec3 w);
  bool sleeping(BodyHandle h) const;

  std::optional<RayHit> raycast(Vec3 from, Vec3 to, const RayQuery& query = {}) const;
  // A ball of this radius swept from `from` to `to`: the first thing it touches (distance is how
  // far the ball's centre got). Things the ball already overlaps at `from` are passed through.
  std::optional<RayHit> sphereCast(Vec3 from, Vec3 to, float radius,
                                   const RayQuery& query = {}) const;

  // For the vehicle controller, which drives Bullet directly. The action is added to and removed
  // from the world together with its body (enable, disable, remove).
  btDiscreteDynamicsWorld* bulletWorld();
  btRigidBody* bulletBody(BodyHandle h);
  void attachAction(BodyHandle h, btActionInterface* action);  // nullptr detaches
  float fixedSubstepLength() const { return substepLength_; }  // of the step now running

 private:
  struct Impl;
  struct Body;
  Body* get(BodyHandle h);
  const Body* get(BodyHandle h) const;
  void build(Body& b);
  void rebuild(Body& b);
  void addToWorld(Body& b);
  void removeFromWorld(Body& b);
  void dropPairs(BodyHandle h);
  int substepsFor(float dt) const;
  void refreshMoving();
  void tidyBroadphase();
  void collect();

  std::unique_ptr<Impl> impl_;
  std::vector<std::unique_ptr<Body>> bodies_;
  std::vector<uint32_t> generations_;  // last generation handed out per slot
  std::vector<uint8_t> slotEnabled_;   // per slot: a live body that is enabled
  std::vector<uint32_t> freeSlots_;
  size_t liveBodies_ = 0;
  PhysicsSettings settings_;
  std::vector<PhysicsEvent> events_;
  std::vector<Body*> moving_;  // in the world and not static, in handle order
  bool movingStale_ = true;
  std::vector<BodyHandle> targeted_;  // bodies given a kinematic target for the next step
  bool stepping_ = false;
  int lastSubsteps_ = 0;
  float substepLength_ = 0;
};

}  // namespace pf
