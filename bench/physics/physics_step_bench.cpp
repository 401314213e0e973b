// One physics step of a level-sized world (about 300 static boxes, 8 trigger volumes, one vehicle),
// through our layer and through Bullet used directly on the same world. Prints the ratios at the
// end. BM_RawBulletSameWork is the fair comparison: Bullet doing exactly what our layer does (exact
// wheel rays, triggers read once from the step's own contacts, no bounds refresh for static boxes,
// the same collision groups); the other raw variants are what a first attempt on raw Bullet does.
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/physics/bullet_ray.h"
#include "platform/vehicle/vehicle_physics.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct BoxSpec {
  pf::Vec3 at, half;
};

// The level: a ground slab, a 20 x 15 grid of pillars and walls around an open middle where the
// vehicle stands, and eight trigger volumes, one of them around the vehicle.
struct Level {
  BoxSpec ground{{0, -0.5f, 0}, {200, 0.5f, 200}};
  std::vector<BoxSpec> solids, triggers;
  Level() {
    for (int i = 0; i < 20; ++i)
      for (int j = 0; j < 15; ++j) {
        pf::Vec3 at{(i - 10) * 6.0f + 3, 1.0f, (j - 7) * 6.0f + 3};
        if (std::abs(at.x) < 5 && std::abs(at.z) < 5) at.y = 6;  // keep the middle clear
        solids.push_back({at, {0.5f + 0.1f * (i % 3), 1.0f, 0.5f + 0.1f * (j % 4)}});
      }
    solids.resize(299);
    for (int k = 0; k < 8; ++k)
      triggers.push_back({{(k - 4) * 12.0f, 1, k == 4 ? 0.0f : 20.0f}, {1.5f, 1, 1.5f}});
  }
};

void BM_OurLayer(benchmark::State& state) {
  Level level;
  pf::PhysicsWorld world;
  auto add = [&](const BoxSpec& b, bool trigger, uint64_t id) {
    pf::BodyDef d;
    d.pose.position = b.at;
    d.colliders = {pf::ColliderDef::box(b.half)};
    d.colliders[0].trigger = trigger;
    d.userId = id;
    world.addBody(d);
  };
  add(level.ground, false, 1);
  uint64_t id = 10;
  for (auto& b : level.solids) add(b, false, id++);
  for (auto& b : level.triggers) add(b, true, id++);
  pf::VehiclePhysics car(world, pf::vehiclePreset(pf::VehicleKind::Sedan), {}, {2, 3, 4, 5});
  car.setHandbrake(true);
  for (int i = 0; i < 60; ++i) world.step(kDt);
  size_t events = 0;
  for (auto _ : state) {
    world.step(kDt);
    events += world.events().size();
  }
  benchmark::DoNotOptimize(events);
  state.counters["bodies"] = double(world.bodyCount());
}

// How the raw side is set up: plain (ghost triggers, bounds refreshed every step, Bullet's general
// wheel rays), tuned (no bounds refresh, triggers that ignore static geometry) or same work (what
// our layer does, done by hand).
enum class RawMode { Plain, Tuned, SameWork };

// Collision groups as our layer uses them.
enum : int { kDyn = 1, kStat = 2, kKin = 4, kStatTrig = 16, kMovTrig = 32, kAllGroups = -1 };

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

// Bullet on its own: the same boxes, triggers, and vehicle.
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
  std::unique_ptr<btVehicleRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
  btRigidBody* chassis = nullptr;
  btCollisionObject* markers = nullptr;
  btTransform markerOffset;
  RawMode mode;

  RawWorld(const Level& level, RawMode m) : mode(m) {
    const bool tuned = mode != RawMode::Plain, same = mode == RawMode::SameWork;
    if (tuned) world.setForceUpdateAllAabbs(false);
    world.setGravity({0, -9.81f, 0});
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostCallback);
    auto box = [&](const BoxSpec& b) {
      shapes.push_back(std::make_unique<btBoxShape>(btVector3(b.half.x, b.half.y, b.half.z)));
      return shapes.back().get();
    };
    auto addStatic = [&](const BoxSpec& b) {
      btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, box(b));
      info.m_startWorldTransform.setOrigin({b.at.x, b.at.y, b.at.z});
      auto body = std::make_unique<btRigidBody>(info);
      if (same)
        world.addRigidBody(body.get(), kStat, kDyn | kKin | kMovTrig);
      else
        world.addRigidBody(body.get());
      objects.push_back(std::move(body));
    };
    addStatic(level.ground);
    for (auto& b : level.solids) addStatic(b);
    for (auto& b : level.triggers) {
      if (same) {
        // A plain object without contact response; its overlaps show up in the step's own
        // contacts, so nothing needs a second pass.
        auto t = std::make_unique<btCollisionObject>();
        t->setCollisionShape(box(b));
        t->setWorldTransform(btTransform(btQuaternion::getIdentity(), {b.at.x, b.at.y, b.at.z}));
        t->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                             btCollisionObject::CF_STATIC_OBJECT);
        t->forceActivationState(ISLAND_SLEEPING);
        world.addCollisionObject(t.get(), kStatTrig, kDyn | kKin | kMovTrig);
        objects.push_back(std::move(t));
        continue;
      }
      auto g = std::make_unique<btPairCachingGhostObject>();
      g->setCollisionShape(box(b));
      g->setWorldTransform(btTransform(btQuaternion::getIdentity(), {b.at.x, b.at.y, b.at.z}));
      g->setCollisionFlags(g->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
      int mask = tuned ? btBroadphaseProxy::DefaultFilter
                       : btBroadphaseProxy::AllFilter & ~btBroadphaseProxy::SensorTrigger;
      world.addCollisionObject(g.get(), btBroadphaseProxy::SensorTrigger, mask);
      ghosts.push_back(g.get());
      objects.push_back(std::move(g));
    }

    // The sedan preset, built by hand.
    pf::VehicleTuning t = pf::vehiclePreset(pf::VehicleKind::Sedan);
    btVector3 com(t.centerOfMass.x, t.centerOfMass.y, t.centerOfMass.z);
    auto* compound = new btCompoundShape(false);
    shapes.emplace_back(compound);
    btTransform local(btQuaternion::getIdentity(),
                      btVector3(t.bodyCenter.x, t.bodyCenter.y, t.bodyCenter.z) - com);
    compound->addChildShape(local, box({{}, t.bodyHalfExtents}));
    btVector3 inertia;
    compound->calculateLocalInertia(t.mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(t.mass, nullptr, compound, inertia);
    info.m_startWorldTransform.setOrigin(com);
    auto body = std::make_unique<btRigidBody>(info);
    chassis = body.get();
    chassis->setActivationState(DISABLE_DEACTIVATION);
    if (same)
      world.addRigidBody(chassis, kDyn, kAllGroups);
    else
      world.addRigidBody(chassis);
    objects.push_back(std::move(body));

    auto* markerShape = new btCompoundShape(false);
    shapes.emplace_back(markerShape);
    btVector3 mh(t.markerHalfExtents.x, t.markerHalfExtents.y, t.markerHalfExtents.z);
    float front = t.bodyCenter.z + t.bodyHalfExtents.z - mh.z(),
          rear = t.bodyCenter.z - t.bodyHalfExtents.z + mh.z();
    markerShape->addChildShape(btTransform(btQuaternion::getIdentity(), {0, t.markerHeight, front}),
                               box({{}, t.markerHalfExtents}));
    markerShape->addChildShape(btTransform(btQuaternion::getIdentity(), {0, t.markerHeight, rear}),
                               box({{}, t.markerHalfExtents}));
    markerOffset = btTransform(btQuaternion::getIdentity(), -com);
    if (same) {
      auto m = std::make_unique<btCollisionObject>();
      m->setCollisionShape(markerShape);
      m->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                           btCollisionObject::CF_KINEMATIC_OBJECT);
      m->forceActivationState(DISABLE_DEACTIVATION);
      m->setIgnoreCollisionCheck(chassis, true);
      world.addCollisionObject(m.get(), kMovTrig, kAllGroups);
      markers = m.get();
      objects.push_back(std::move(m));
      raycaster = std::make_unique<ExactWheelRays>(&world, chassis);
    } else {
      auto m = std::make_unique<btPairCachingGhostObject>();
      m->setCollisionShape(markerShape);
      m->setCollisionFlags(m->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
      m->setIgnoreCollisionCheck(chassis, true);
      world.addCollisionObject(m.get(), btBroadphaseProxy::SensorTrigger,
                               btBroadphaseProxy::AllFilter);
      markers = m.get();
      ghosts.push_back(m.get());
      objects.push_back(std::move(m));
      raycaster = std::make_unique<btDefaultVehicleRaycaster>(&world);
    }

    btRaycastVehicle::btVehicleTuning wt;
    wt.m_suspensionStiffness = t.suspensionStiffness;
    wt.m_suspensionCompression = t.suspensionCompression;
    wt.m_suspensionDamping = t.suspensionRelaxation;
    wt.m_frictionSlip = t.tireGrip;
    wt.m_maxSuspensionForce = t.mass * 30;
    vehicle = std::make_unique<btRaycastVehicle>(wt, chassis, raycaster.get());
    vehicle->setCoordinateSystem(0, 1, 2);
    float x = t.track / 2, z = t.wheelbase / 2,
          y = t.wheelRadius + t.suspensionRestLength - com.y();
    for (int i = 0; i < 4; ++i)
      vehicle->addWheel({i % 2 ? x : -x, y, i < 2 ? z : -z}, {0, -1, 0}, {-1, 0, 0},
                        t.suspensionRestLength, t.wheelRadius, wt, i < 2);
    world.addAction(vehicle.get());
    vehicle->setBrake(100, 2);
    vehicle->setBrake(100, 3);
  }

  ~RawWorld() {
    world.removeAction(vehicle.get());
    for (auto& o : objects) world.removeCollisionObject(o.get());
  }

  // What a game on raw Bullet does each step: step, move the marker ghost along, and read the
  // ghosts' overlaps (which needs their own pair dispatch).
  size_t step(bool triggers) {
    world.stepSimulation(kDt, 1, kDt);
    markers->setWorldTransform(chassis->getWorldTransform() * markerOffset);
    if (!triggers) return 0;
    size_t touching = 0;
    if (mode == RawMode::SameWork) {
      // Every touching point of the step, read once, as our layer reads its contacts and triggers.
      for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        for (int p = 0; p < m->getNumContacts(); ++p)
          touching += m->getContactPoint(p).getDistance() <= 0;
      }
      return touching;
    }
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

void rawBench(benchmark::State& state, bool triggers, RawMode mode = RawMode::Plain) {
  Level level;
  RawWorld raw(level, mode);
  for (int i = 0; i < 60; ++i) raw.step(triggers);
  size_t n = 0;
  for (auto _ : state) n += raw.step(triggers);
  benchmark::DoNotOptimize(n);
}
void BM_RawBullet(benchmark::State& state) { rawBench(state, false); }
void BM_RawBulletWithTriggers(benchmark::State& state) { rawBench(state, true); }
void BM_RawBulletTunedWithTriggers(benchmark::State& state) {
  rawBench(state, true, RawMode::Tuned);
}
void BM_RawBulletSameWork(benchmark::State& state) { rawBench(state, true, RawMode::SameWork); }

BENCHMARK(BM_OurLayer);
BENCHMARK(BM_RawBullet);
BENCHMARK(BM_RawBulletWithTriggers);
BENCHMARK(BM_RawBulletTunedWithTriggers);
BENCHMARK(BM_RawBulletSameWork);

// Keeps each benchmark's time per step to print the ratios after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ns;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) ns[r.benchmark_name()] = r.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& ns = reporter.ns;
  const char* raws[] = {"BM_RawBulletSameWork", "BM_RawBullet", "BM_RawBulletWithTriggers",
                        "BM_RawBulletTunedWithTriggers"};
  if (ns.count("BM_OurLayer"))
    for (const char* raw : raws)
      if (ns.count(raw))
        std::printf("ratio BM_OurLayer / %s: %.3f\n", raw, ns["BM_OurLayer"] / ns[raw]);
  benchmark::Shutdown();
  return 0;
}
