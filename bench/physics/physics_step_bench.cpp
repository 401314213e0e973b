// One physics step of a level-sized world (a ground slab, about 300 static boxes, 8 trigger
// volumes) with 1 to 1,000 parked vehicles, or with 100 to 1,000 crates resting on the ground,
// through our layer and through Bullet used directly on the same world. Prints our/raw per case,
// and scene/our: the same level as scene objects through the physics system, whose extra work
// (looking for objects moved by scripts, moving dynamic bodies' objects, hooks) raw Bullet has no
// part in.
//
// The raw side does what our layer does, by hand: the same shapes, collision groups and wheel
// mounting, exact wheel rays that look through triggers and the vehicle itself, trigger volumes
// read from the step's own contacts (no second pair pass), no bounds refresh for static boxes,
// the wheel inputs set on every step, every contact point of the step read once, and the
// broadphase trees rebuilt once after the bodies arrive.
// BM_RawBulletPlain is what a first attempt on raw Bullet does instead (ghost pair caches,
// Bullet's general wheel rays, bounds refreshed every step); it is there for scale, not for the
// ratio.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/misc/log.h"
#include "platform/physics/bullet_ray.h"
#include "platform/physics/physics_components.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_install.h"
#include "platform/vehicle/vehicle_physics.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kGravity = 9.81f;

struct BoxSpec {
  pf::Vec3 at, half;
};

// The level: a ground slab, a 20 x 15 grid of pillars and walls around an open middle, eight
// trigger volumes (one around the middle), and the vehicles or crates. Vehicle 0 stands in the
// middle; the others are parked in rows south of the pillars, crates stand in stacks of two there.
struct Level {
  BoxSpec ground{{0, -0.5f, 0}, {200, 0.5f, 200}};
  std::vector<BoxSpec> solids, triggers, crates;
  std::vector<pf::Vec3> vehicles;
  Level(int vehicleCount, int crateCount) {
    for (int i = 0; i < 20; ++i)
      for (int j = 0; j < 15; ++j) {
        pf::Vec3 at{(i - 10) * 6.0f + 3, 1.0f, (j - 7) * 6.0f + 3};
        if (std::abs(at.x) < 5 && std::abs(at.z) < 5) at.y = 6;  // keep the middle clear
        solids.push_back({at, {0.5f + 0.1f * (i % 3), 1.0f, 0.5f + 0.1f * (j % 4)}});
      }
    solids.resize(299);
    for (int k = 0; k < 8; ++k)
      triggers.push_back({{(k - 4) * 12.0f, 1, k == 4 ? 0.0f : 20.0f}, {1.5f, 1, 1.5f}});
    for (int k = 0; k < vehicleCount; ++k) {
      if (k == 0) {
        vehicles.push_back({});
        continue;
      }
      int slot = k - 1;
      vehicles.push_back({-188.0f + (slot % 95) * 4.0f, 0, 60.0f + (slot / 95) * 7.0f});
    }
    for (int k = 0; k < crateCount; ++k) {
      int stack = k / 2;
      float x = -99.0f + (stack % 100) * 2.0f, z = 60.0f + (stack / 100) * 2.0f;
      crates.push_back({{x, 0.4f + (k % 2) * 0.8f, z}, {0.4f, 0.4f, 0.4f}});
    }
  }
};

const pf::VehicleTuning& sedan() {
  static const pf::VehicleTuning t = pf::vehiclePreset(pf::VehicleKind::Sedan);
  return t;
}

// ---- Our layer ----------------------------------------------------------------------------------

struct OurWorld {
  pf::PhysicsWorld world;
  std::vector<std::unique_ptr<pf::VehiclePhysics>> vehicles;

  explicit OurWorld(const Level& level) {
    auto add = [&](const BoxSpec& b, pf::BodyKind kind, bool trigger, uint64_t id) {
      pf::BodyDef d;
      d.kind = kind;
      d.pose.position = b.at;
      d.colliders = {pf::ColliderDef::box(b.half)};
      d.colliders[0].trigger = trigger;
      d.userId = id;
      d.mass = 20;
      d.keepAwake = kind == pf::BodyKind::Dynamic;
      world.addBody(d);
    };
    uint64_t id = 1;
    add(level.ground, pf::BodyKind::Static, false, id++);
    for (auto& b : level.solids) add(b, pf::BodyKind::Static, false, id++);
    for (auto& b : level.triggers) add(b, pf::BodyKind::Static, true, id++);
    for (auto& b : level.crates) add(b, pf::BodyKind::Dynamic, false, id++);
    for (pf::Vec3 at : level.vehicles) {
      pf::VehicleIds ids{id, id + 1, id + 2, 0};
      id += 3;
      vehicles.push_back(
          std::make_unique<pf::VehiclePhysics>(world, sedan(), pf::Pose{at, {}}, ids));
      vehicles.back()->setHandbrake(true);
    }
  }
  size_t step() {
    world.step(kDt);
    return world.events().size();
  }
};

// ---- Our layer on scene objects
// --------------------------------------------------------------------

// The same level as the game builds it: objects with box colliders under a level root, vehicles
// with their controller and marker children. Only the physics system's fixed step is timed: syncing
// moved objects in, the world step, dynamic bodies out to their objects, and the hooks.
struct SceneWorld {
  pf::Engine engine{pf::EngineOptions{"", "", true}};
  pf::PhysicsSystem* physics = nullptr;

  explicit SceneWorld(const Level& level) {
    pf::Log::setEcho(false);
    pf::installVehicles(engine);
    engine.setFixedDeltaTime(kDt);
    physics = engine.system<pf::PhysicsSystem>();
    pf::SceneObject* root = engine.createObject("Level");
    auto add = [&](const BoxSpec& b, const char* name, bool trigger, float mass) {
      pf::SceneObject* o = root->createChild(name);
      o->transform().setPosition(b.at);
      if (mass > 0) {
        auto* rb = o->addBehaviour<pf::RigidBody>();
        rb->mass = mass;
        rb->keepAwake = true;
      }
      auto* c = o->addBehaviour<pf::BoxCollider>();
      c->size = b.half * 2;
      c->isTrigger = trigger;
      c->refresh();
    };
    add(level.ground, "Ground", false, 0);
    for (auto& b : level.solids) add(b, "Pillar", false, 0);
    for (auto& b : level.triggers) add(b, "Zone", true, 0);
    for (auto& b : level.crates) add(b, "Crate", false, 20);
    const pf::VehicleTuning& t = sedan();
    for (pf::Vec3 at : level.vehicles) {
      pf::SceneObject* car = engine.createObject("Car");
      car->setActive(false);
      car->transform().setPosition(at);
      auto* vc = car->addBehaviour<pf::VehicleController>();
      vc->kind = "sedan";
      float front = t.bodyCenter.z + t.bodyHalfExtents.z - t.markerHalfExtents.z,
            rear = t.bodyCenter.z - t.bodyHalfExtents.z + t.markerHalfExtents.z;
      for (float z : {front, rear}) {
        pf::SceneObject* m = car->createChild("Marker");
        m->transform().setLocalPosition({0, t.markerHeight, z});
        auto* c = m->addBehaviour<pf::BoxCollider>();
        c->size = t.markerHalfExtents * 2;
        c->isTrigger = true;
      }
      car->setActive(true);
    }
    engine.step(kDt);
    // Parked on the handbrake, as on the other sides (the frame hook that reads the player's
    // input does not run here).
    for (pf::VehicleController* vc : engine.findObjectsOfType<pf::VehicleController>())
      if (vc->physics()) vc->physics()->setHandbrake(true);
  }
  size_t step() {
    physics->fixedStep(engine, kDt);
    return physics->world().events().size();
  }
};

// ---- Bullet on its own --------------------------------------------------------------------------

// Collision groups as our layer uses them.
enum : int { kDyn = 1, kStat = 2, kKin = 4, kStatTrig = 16, kMovTrig = 64, kAllGroups = -1 };

// Wheel rays exact against boxes, looking through triggers and the vehicle itself.
class ExactWheelRays : public btVehicleRaycaster {
 public:
  ExactWheelRays(btDynamicsWorld* world, const btCollisionObject* chassis)
      : world_(world), chassis_(chassis) {}
  void* castRay(const btVector3& from, const btVector3& to,
                btVehicleRaycasterResult& result) override {
    struct Callback : pf::ExactRayCallback {
      const btCollisionObject* skip;
      Callback(const btVector3& a, const btVector3& b, const btCollisionObject* s)
          : ExactRayCallback(a, b), skip(s) {}
      bool accept(const btCollisionObject* co) const override {
        return co != skip && co->hasContactResponse();
      }
    };
    Callback cb(from, to, chassis_);
    world_->rayTest(from, to, cb);
    if (!cb.hasHit()) return nullptr;
    const btRigidBody* body = btRigidBody::upcast(cb.m_collisionObject);
    if (!body) return nullptr;
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
    result.m_distFraction = cb.m_closestHitFraction;
    return (void*)body;
  }

 private:
  btDynamicsWorld* world_;
  const btCollisionObject* chassis_;
};

struct RawVehicle {
  btRigidBody* chassis = nullptr;
  btCollisionObject* markers = nullptr;
  std::unique_ptr<btVehicleRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
};

struct RawWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btGhostPairCallback ghostCallback;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<btPairCachingGhostObject*> ghosts;
  std::vector<RawVehicle> vehicles;
  btTransform markerOffset;
  bool plain;
  int tidiedLeaves[2] = {0, 0};

  btBoxShape* box(pf::Vec3 half) {
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z)));
    return static_cast<btBoxShape*>(shapes.back().get());
  }

  RawWorld(const Level& level, bool plainSetup) : plain(plainSetup) {
    if (!plain) world.setForceUpdateAllAabbs(false);
    world.setGravity({0, -kGravity, 0});
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostCallback);
    auto addBox = [&](const BoxSpec& b, float mass) {
      btVector3 inertia(0, 0, 0);
      btBoxShape* shape = box(b.half);
      if (mass > 0) shape->calculateLocalInertia(mass, inertia);
      btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
      info.m_startWorldTransform.setOrigin({b.at.x, b.at.y, b.at.z});
      auto body = std::make_unique<btRigidBody>(info);
      body->setFriction(0.5f);
      body->setDamping(0, 0.05f);
      if (mass > 0) body->forceActivationState(DISABLE_DEACTIVATION);
      if (plain)
        world.addRigidBody(body.get());
      else if (mass > 0)
        world.addRigidBody(body.get(), kDyn, kAllGroups);
      else
        world.addRigidBody(body.get(), kStat, kDyn | kKin | kMovTrig);
      objects.push_back(std::move(body));
    };
    addBox(level.ground, 0);
    for (auto& b : level.solids) addBox(b, 0);
    for (auto& b : level.triggers) {
      btTransform at(btQuaternion::getIdentity(), {b.at.x, b.at.y, b.at.z});
      if (!plain) {
        // A plain object without contact response; its overlaps show up in the step's own
        // contacts, so nothing needs a second pass.
        auto t = std::make_unique<btCollisionObject>();
        t->setCollisionShape(box(b.half));
        t->setWorldTransform(at);
        t->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                             btCollisionObject::CF_STATIC_OBJECT);
        t->forceActivationState(ISLAND_SLEEPING);
        world.addCollisionObject(t.get(), kStatTrig, kDyn | kKin | kMovTrig);
        objects.push_back(std::move(t));
        continue;
      }
      auto g = std::make_unique<btPairCachingGhostObject>();
      g->setCollisionShape(box(b.half));
      g->setWorldTransform(at);
      g->setCollisionFlags(g->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
      world.addCollisionObject(g.get(), btBroadphaseProxy::SensorTrigger,
                               btBroadphaseProxy::AllFilter & ~btBroadphaseProxy::SensorTrigger);
      ghosts.push_back(g.get());
      objects.push_back(std::move(g));
    }
    for (auto& b : level.crates) addBox(b, 20);
    const pf::VehicleTuning& t = sedan();
    markerOffset = btTransform(btQuaternion::getIdentity(),
                               -btVector3(t.centerOfMass.x, t.centerOfMass.y, t.centerOfMass.z));
    for (pf::Vec3 at : level.vehicles) addVehicle(at);
  }

  // The sedan preset, built and mounted as our vehicle controller does.
  void addVehicle(pf::Vec3 at) {
    const pf::VehicleTuning& t = sedan();
    RawVehicle v;
    btVector3 com(t.centerOfMass.x, t.centerOfMass.y, t.centerOfMass.z);
    auto* compound = new btCompoundShape(false);
    shapes.emplace_back(compound);
    btTransform local(btQuaternion::getIdentity(),
                      btVector3(t.bodyCenter.x, t.bodyCenter.y, t.bodyCenter.z) - com);
    compound->addChildShape(local, box(t.bodyHalfExtents));
    btVector3 inertia;
    compound->calculateLocalInertia(t.mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(t.mass, nullptr, compound, inertia);
    info.m_startWorldTransform.setOrigin(btVector3(at.x, at.y, at.z) + com);
    auto body = std::make_unique<btRigidBody>(info);
    v.chassis = body.get();
    v.chassis->setFriction(0.6f);
    v.chassis->setDamping(0.02f, 0.3f);
    v.chassis->forceActivationState(DISABLE_DEACTIVATION);
    if (plain)
      world.addRigidBody(v.chassis);
    else
      world.addRigidBody(v.chassis, kDyn, kAllGroups);
    objects.push_back(std::move(body));

    auto* markerShape = new btCompoundShape(false);
    shapes.emplace_back(markerShape);
    float front = t.bodyCenter.z + t.bodyHalfExtents.z - t.markerHalfExtents.z,
          rear = t.bodyCenter.z - t.bodyHalfExtents.z + t.markerHalfExtents.z;
    markerShape->addChildShape(btTransform(btQuaternion::getIdentity(), {0, t.markerHeight, front}),
                               box(t.markerHalfExtents));
    markerShape->addChildShape(btTransform(btQuaternion::getIdentity(), {0, t.markerHeight, rear}),
                               box(t.markerHalfExtents));
    btTransform markerAt(btQuaternion::getIdentity(), {at.x, at.y, at.z});
    if (!plain) {
      auto m = std::make_unique<btCollisionObject>();
      m->setCollisionShape(markerShape);
      m->setWorldTransform(markerAt);
      m->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                           btCollisionObject::CF_KINEMATIC_OBJECT);
      m->forceActivationState(DISABLE_DEACTIVATION);
      m->setIgnoreCollisionCheck(v.chassis, true);
      world.addCollisionObject(m.get(), kMovTrig, kAllGroups);
      v.markers = m.get();
      objects.push_back(std::move(m));
      v.raycaster = std::make_unique<ExactWheelRays>(&world, v.chassis);
    } else {
      auto m = std::make_unique<btPairCachingGhostObject>();
      m->setCollisionShape(markerShape);
      m->setWorldTransform(markerAt);
      m->setCollisionFlags(m->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
      m->setIgnoreCollisionCheck(v.chassis, true);
      world.addCollisionObject(m.get(), btBroadphaseProxy::SensorTrigger,
                               btBroadphaseProxy::AllFilter);
      v.markers = m.get();
      ghosts.push_back(m.get());
      objects.push_back(std::move(m));
      v.raycaster = std::make_unique<btDefaultVehicleRaycaster>(&world);
    }

    btRaycastVehicle::btVehicleTuning wt;
    wt.m_suspensionStiffness = t.suspensionStiffness;
    wt.m_suspensionCompression = t.suspensionCompression;
    wt.m_suspensionDamping = t.suspensionRelaxation;
    wt.m_maxSuspensionTravelCm = t.suspensionTravel * 100;
    wt.m_frictionSlip = t.tireGrip;
    wt.m_maxSuspensionForce = t.mass * kGravity * 3;
    v.vehicle = std::make_unique<btRaycastVehicle>(wt, v.chassis, v.raycaster.get());
    v.vehicle->setCoordinateSystem(0, 1, 2);
    float sag = kGravity / (4 * t.suspensionStiffness);
    float x = t.track / 2, z = t.wheelbase / 2,
          y = t.wheelRadius + t.suspensionRestLength - sag - com.y();
    for (int i = 0; i < 4; ++i) {
      btWheelInfo& w =
          v.vehicle->addWheel({i % 2 ? x : -x, y, i < 2 ? z : -z}, {0, -1, 0}, {-1, 0, 0},
                              t.suspensionRestLength, t.wheelRadius, wt, i < 2);
      w.m_rollInfluence = t.rollInfluence;
    }
    v.vehicle->resetSuspension();
    world.addAction(v.vehicle.get());
    vehicles.push_back(std::move(v));
  }

  ~RawWorld() {
    for (auto& v : vehicles) world.removeAction(v.vehicle.get());
    for (auto& o : objects) world.removeCollisionObject(o.get());
  }

  // Our layer rebuilds each broadphase tree top-down once a batch of bodies has settled in; the
  // same rule here, or the two sides would race on trees of different shapes.
  void tidyBroadphase() {
    for (int k = 0; k < 2; ++k) {
      int leaves = broadphase.m_sets[k].m_leaves;
      int& tidied = tidiedLeaves[k];
      if (leaves < tidied) tidied = leaves;
      if (leaves - tidied < std::max(16, tidied / 8)) continue;
      broadphase.m_sets[k].optimizeTopDown(8);
      tidied = leaves;
      if (k == 1) broadphase.m_fixedleft = 0;
    }
  }

  // What a game on raw Bullet does each step: set the wheel inputs (parked: the handbrake on the
  // rear wheels, rolling resistance on the front ones), step, move the markers along, and read
  // what touches.
  size_t step() {
    const pf::VehicleTuning& t = sedan();
    float rolling = t.rollingResistance * t.mass * kGravity / 4 * kDt;
    float handbrake = t.handbrakeForce / 2 * kDt;
    for (RawVehicle& v : vehicles)
      for (int i = 0; i < 4; ++i) {
        v.vehicle->applyEngineForce(0, i);
        v.vehicle->setBrake(i < 2 ? rolling : handbrake, i);
        v.vehicle->setSteeringValue(0, i);
      }
    world.stepSimulation(kDt, 1, kDt);
    for (RawVehicle& v : vehicles)
      v.markers->setWorldTransform(v.chassis->getWorldTransform() * markerOffset);
    if (!plain) tidyBroadphase();
    size_t touching = 0;
    if (!plain) {
      // Every contact point of the step, read once, as our layer reads its contacts and triggers.
      for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        for (int p = 0; p < m->getNumContacts(); ++p)
          touching += m->getContactPoint(p).getDistance() <= 0;
      }
      return touching;
    }
    // Ghosts need their own pair dispatch before their overlaps can be read.
    btManifoldArray manifolds;
    for (auto* g : ghosts) {
      auto* cache = g->getOverlappingPairCache();
      dispatcher.dispatchAllCollisionPairs(cache, world.getDispatchInfo(), &dispatcher);
      auto& pairs = cache->getOverlappingPairArray();
      for (int i = 0; i < pairs.size(); ++i) {
        manifolds.clear();
        if (pairs[i].m_algorithm) pairs[i].m_algorithm->getAllContactManifolds(manifolds);
        for (int k = 0; k < manifolds.size(); ++k)
          for (int p = 0; p < manifolds[k]->getNumContacts(); ++p)
            touching += manifolds[k]->getContactPoint(p).getDistance() <= 0;
      }
    }
    return touching;
  }
};

// ---- Cases --------------------------------------------------------------------------------------

template <class World>
void run(benchmark::State& state, World& w) {
  for (int i = 0; i < 60; ++i) w.step();  // settle on the springs and the ground
  size_t n = 0;
  for (auto _ : state) n += w.step();
  benchmark::DoNotOptimize(n);
}

void BM_OurVehicles(benchmark::State& state) {
  OurWorld w(Level(int(state.range(0)), 0));
  run(state, w);
}
void BM_SceneVehicles(benchmark::State& state) {
  SceneWorld w(Level(int(state.range(0)), 0));
  run(state, w);
}
void BM_SceneCrates(benchmark::State& state) {
  SceneWorld w(Level(0, int(state.range(0))));
  run(state, w);
}
void BM_RawVehicles(benchmark::State& state) {
  RawWorld w(Level(int(state.range(0)), 0), false);
  run(state, w);
}
void BM_OurCrates(benchmark::State& state) {
  OurWorld w(Level(0, int(state.range(0))));
  run(state, w);
}
void BM_RawCrates(benchmark::State& state) {
  RawWorld w(Level(0, int(state.range(0))), false);
  run(state, w);
}
void BM_RawBulletPlain(benchmark::State& state) {
  RawWorld w(Level(int(state.range(0)), 0), true);
  run(state, w);
}

BENCHMARK(BM_OurVehicles)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_RawVehicles)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_SceneVehicles)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_OurCrates)->Arg(100)->Arg(1000);
BENCHMARK(BM_RawCrates)->Arg(100)->Arg(1000);
BENCHMARK(BM_SceneCrates)->Arg(100)->Arg(1000);
BENCHMARK(BM_RawBulletPlain)->Arg(1);

// Keeps each case's time per step to print our/raw after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ns;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration || r.aggregate_name == "median")
        ns[r.run_name.str()] = r.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Our layer against raw Bullet, and the scene-object system against the layer it drives.
  for (auto [top, bottom] : {std::pair{"Our", "Raw"}, std::pair{"Scene", "Our"}})
    for (auto& [name, t] : reporter.ns) {
      std::string prefix = std::string("BM_") + top;
      if (name.rfind(prefix, 0) != 0) continue;
      std::string other = std::string("BM_") + bottom + name.substr(prefix.size());
      if (!reporter.ns.count(other)) continue;
      std::printf("%s/%s %-16s %9.0f ns / %9.0f ns = %.3f\n", top, bottom,
                  name.c_str() + prefix.size(), t, reporter.ns[other], t / reporter.ns[other]);
    }
  benchmark::Shutdown();
  return 0;
}
