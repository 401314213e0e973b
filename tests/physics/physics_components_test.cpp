// Physics on scene objects, through the engine's frame loop.
#include "platform/physics/physics_components.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"

using namespace pf;

namespace {

// Notes every contact hook as "<object> enter|exit|hit <other's tag>".
class HookLog : public Behaviour {
 public:
  std::vector<std::string> seen;
  bool destroyEntering = false;
  void onTriggerEnter(Collider& c) override {
    seen.push_back(name() + " enter " + c.object().tag());
    if (destroyEntering) Engine::current().destroy(c.objectPtr());
  }
  void onTriggerExit(Collider& c) override { seen.push_back(name() + " exit " + c.object().tag()); }
  void onCollision(SceneObject& o) override { seen.push_back(name() + " hit " + o.tag()); }
  static void describe(ClassBuilder<HookLog>&) {}
};

}  // namespace

PF_REGISTER(HookLog)

namespace {

using Strings = std::vector<std::string>;

struct PhysicsScene : ::testing::Test {
  Engine engine{EngineOptions{"", "", true}};
  void SetUp() override {
    Log::setEcho(false);
    installPhysics(engine);
    engine.setFixedDeltaTime(1.0f / 60);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.step(1.0 / 60);
  }
  SceneObject* object(const std::string& name, const std::string& tag, Vec3 at,
                      SceneObject* parent = nullptr) {
    SceneObject* o = parent ? parent->createChild(name) : engine.createObject(name);
    o->setTag(tag);
    o->transform().setPosition(at);
    return o;
  }
  BoxCollider* box(SceneObject* o, Vec3 size, bool trigger = false) {
    auto* c = o->addBehaviour<BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    c->refresh();
    return c;
  }
  SceneObject* ground() {
    SceneObject* g = object("Ground", "Ground", {0, -0.5f, 0});
    box(g, {40, 1, 40});
    return g;
  }
  RigidBody* crate(SceneObject* o) {
    auto* rb = o->addBehaviour<RigidBody>();
    rb->mass = 10;
    box(o, {1, 1, 1});
    return rb;
  }
};

}  // namespace

// The tutorial: a crate with a rigid body drops onto static ground; its object follows the body and
// both sides hear about the hit once.
TEST_F(PhysicsScene, CrateLandsAndBothSidesHearTheHit) {
  auto* groundLog = ground()->addBehaviour<HookLog>();
  SceneObject* c = object("Crate", "Crate", {0, 2, 0});
  crate(c);
  auto* crateLog = c->addBehaviour<HookLog>();
  frames(120);
  EXPECT_NEAR(c->transform().position().y, 0.5f, 0.03f);
  EXPECT_EQ(crateLog->seen, Strings{"Crate hit Ground"});
  EXPECT_EQ(groundLog->seen, Strings{"Ground hit Crate"});
}

// A collider moved by a script through a trigger: one enter and one exit, with the mover's tag.
// Switched off or destroyed while inside, it leaves no exit; switched on again inside, it enters.
TEST_F(PhysicsScene, TriggerHooksFollowActivation) {
  SceneObject* zone = object("Zone", "Untagged", {0, 0, 0});
  box(zone, {2, 2, 2}, true);
  auto* log = zone->addBehaviour<HookLog>();
  SceneObject* mover = object("Mover", "Car", {-5, 0, 0});
  box(mover, {1, 1, 1});
  auto moveTo = [&](float x) {
    for (float at = mover->transform().position().x; at < x; at += 0.1f) {
      mover->transform().setPosition({std::min(at + 0.1f, x), 0, 0});
      frames(1);
    }
  };
  moveTo(5);
  EXPECT_EQ(log->seen, (Strings{"Zone enter Car", "Zone exit Car"}));

  log->seen.clear();
  mover->transform().setPosition({0, 0, 0});  // a jump: moved without sweeping
  frames(2);
  mover->setActive(false);
  frames(2);
  mover->setActive(true);
  frames(2);
  engine.destroy(mover);
  frames(2);
  EXPECT_EQ(log->seen, (Strings{"Zone enter Car", "Zone enter Car"}));
}

// Trigger colliders on child objects join the rigid body above them and report with their own
// objects' tags; each side of a trigger pair hears about the other.
TEST_F(PhysicsScene, ChildMarkersJoinTheBodyAndKeepTheirTags) {
  SceneObject* sensor = object("Sensor", "Untagged", {0, 0.5f, 0});
  box(sensor, {2, 1, 0.5f}, true);
  auto* sensorLog = sensor->addBehaviour<HookLog>();
  SceneObject* car = object("Car", "Car", {0, 0.5f, -6});
  auto* rb = car->addBehaviour<RigidBody>();
  rb->isKinematic = true;
  SceneObject* nose = object("Nose", "Car Front Collider", {0, 0.5f, -4}, car);
  box(nose, {1, 0.4f, 0.2f}, true);
  auto* noseLog = nose->addBehaviour<HookLog>();
  box(object("Tail", "Car Rear Collider", {0, 0.5f, -8}, car), {1, 0.4f, 0.2f}, true);
  for (int i = 0; i < 120; ++i) {
    car->transform().setPosition({0, 0.5f, -6 + 0.1f * i});
    frames(1);
  }
  EXPECT_EQ(sensorLog->seen,
            (Strings{"Sensor enter Car Front Collider", "Sensor exit Car Front Collider",
                     "Sensor enter Car Rear Collider", "Sensor exit Car Rear Collider"}));
  EXPECT_EQ(noseLog->seen, (Strings{"Nose enter Untagged", "Nose exit Untagged"}));
}

// A static platform moved by a clip or script becomes kinematic and lifts what stands on it.
TEST_F(PhysicsScene, MovedPlatformCarriesACrate) {
  SceneObject* deck = object("Lift", "Untagged", {0, -0.25f, 0});
  box(deck, {4, 0.5f, 4});
  SceneObject* c = object("Crate", "Crate", {0, 0.5f, 0});
  crate(c);
  frames(30);
  for (int i = 1; i <= 120; ++i) {
    deck->transform().setPosition({0, -0.25f + i / 60.0f, 0});  // 1 m/s for 2 s
    frames(1);
  }
  EXPECT_NEAR(c->transform().position().y, 2.5f, 0.05f);
}

// Hooks may destroy what they are told about; later events of the same step for it are dropped.
TEST_F(PhysicsScene, HookMayDestroyTheEnteringObject) {
  SceneObject* zone = object("Zone", "Untagged", {0, 0, 0});
  box(zone, {4, 4, 4}, true);
  auto* log = zone->addBehaviour<HookLog>();
  log->destroyEntering = true;
  // Two things that move (kinematic), both inside from the start: two static colliders would not
  // trip a static trigger.
  SceneObject* a = object("A", "Pickup", {0, 0, 0});
  a->addBehaviour<RigidBody>()->isKinematic = true;
  box(a, {1, 1, 1});
  SceneObject* b = object("B", "Pickup", {1, 0, 0});
  b->addBehaviour<RigidBody>()->isKinematic = true;
  box(b, {1, 1, 1});
  frames(5);
  EXPECT_EQ(log->seen, (Strings{"Zone enter Pickup", "Zone enter Pickup"}));
  EXPECT_EQ(engine.find("A"), nullptr);
  EXPECT_EQ(engine.find("B"), nullptr);
}

TEST_F(PhysicsScene, RaycastNamesTheCollider) {
  ground();
  SceneObject* zone = object("Zone", "Zone", {0, 1, 0});
  box(zone, {2, 2, 2}, true);
  PhysicsSystem* p = physics();
  ASSERT_NE(p, nullptr);
  auto hit = p->raycast({0, 10, 0}, {0, -1, 0}, 20);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->object().tag(), "Ground");
  EXPECT_NEAR(hit->distance, 10.0f, 1e-3f);
  hit = p->raycast({0, 10, 0}, {0, -1, 0}, 20, true);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->object().tag(), "Zone");
  EXPECT_FALSE(p->raycast({0, 10, 0}, {0, 1, 0}, 20));
}

// Scene data authors colliders and rigid bodies by class name.
TEST_F(PhysicsScene, CollidersAreAuthoredByName) {
  for (const char* cls : {"BoxCollider", "SphereCollider", "CapsuleCollider", "CylinderCollider",
                          "MeshCollider", "RigidBody"}) {
    SCOPED_TRACE(cls);
    const ClassInfo* info = Registry::find(cls);
    ASSERT_NE(info, nullptr);
    if (std::string(cls) != "RigidBody") {
      EXPECT_NE(info->field("isTrigger"), nullptr);
      EXPECT_NE(info->field("center"), nullptr);
    }
  }
  EXPECT_NE(Registry::find("BoxCollider")->field("size"), nullptr);
  EXPECT_NE(Registry::find("RigidBody")->field("isKinematic"), nullptr);
}

// A body built early, then rebuilt when a child collider joins, keeps a move made in between: the
// play controller activates the car (its body is made at once) and only then puts it on the spawn
// point, while the car's marker colliders join the body.
TEST_F(PhysicsScene, MoveBetweenBuildAndRebuildIsKept) {
  ground();
  SceneObject* c = object("Crate", "Crate", {0, 0.5f, 0});
  crate(c);
  physics()->raycast({0, 5, 0}, {0, -1, 0}, 10);  // a query builds the bodies now
  c->transform().setPosition({12, 0.5f, -7});
  box(object("Marker", "Marker", {12, 0.5f, -6}, c), {0.5f, 0.5f, 0.5f}, true);
  frames(30);
  EXPECT_NEAR(c->transform().position().x, 12, 0.05f);
  EXPECT_NEAR(c->transform().position().z, -7, 0.05f);
}
