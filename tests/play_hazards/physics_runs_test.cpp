// One run per outcome through the physics layer: a box body standing in for the car slides through
// real trigger volumes and into a real solid hurdle. (The drivable vehicle component comes later;
// these runs use a pushed rigid body with the same tags.)
#include "platform/physics/physics_components.h"
#include "game/play/GameOverTriger.h"
#include "play_fixture.h"

using namespace play_test;
using Status = LevelManager::LevelStatus;

namespace {

struct PhysicsRun : PlayFixture {
  pf::RigidBody* body = nullptr;

  void SetUp() override {
    PlayFixture::SetUp();
    pf::installPhysics(engine);
  }
  // The car as a sliding box with no friction, tagged "Car", at z = -5 moving +Z at 8 m/s.
  void launch() {
    pf::SceneObject* ground = engine.createObject("Ground");
    ground->transform().setPosition({0, -0.5f, 40});
    ground->addBehaviour<pf::BoxCollider>()->size = {20, 1, 100};
    car->transform().setPosition({0, 0.5f, -5});
    car->addBehaviour<pf::BoxCollider>()->size = {1.8f, 1, 4};
    body = car->addBehaviour<pf::RigidBody>();
    body->mass = 1000;
    body->friction = 0;
    frames(1);
    body->setVelocity({0, 0, 8});
  }
  pf::SceneObject* triggerBox(const char* name, pf::Vec3 at, pf::SceneObject* parent = nullptr) {
    pf::SceneObject* o = parent ? parent->createChild(name) : engine.createObject(name);
    o->transform().setPosition(at);
    auto* c = o->addBehaviour<pf::BoxCollider>();
    c->size = {8, 3, 1};
    c->isTrigger = true;
    return o;
  }
};

TEST_F(PhysicsRun, DrivingThroughEveryCheckpointCompletes) {
  build(0, 0, false);
  // The counter and its gates live in the level, found by the controller before its start hook.
  pf::SceneObject* cps = engine.createObject("CheckPoints");
  auto* counter = cps->addBehaviour<CheckPointManager>();
  for (float z : {5.0f, 12.0f, 19.0f})
    triggerBox("Gate", {0, 1, z}, cps)->addBehaviour<CheckPoint>();
  gm->checkPointManager = counter;
  launch();
  seconds(4);
  EXPECT_EQ(counter->collectedCheckPoint, 3);
  EXPECT_EQ(status(), Status::Complete);
}

// Through a gate, then back through it: the collected gate counts once, through the real contacts.
TEST_F(PhysicsRun, DrivingBackThroughACollectedGateCountsOnce) {
  build(0, 0, false);
  pf::SceneObject* cps = engine.createObject("CheckPoints");
  auto* counter = cps->addBehaviour<CheckPointManager>();
  triggerBox("Gate", {0, 1, 5}, cps)->addBehaviour<CheckPoint>();
  triggerBox("Far Gate", {0, 1, 60}, cps)->addBehaviour<CheckPoint>();
  gm->checkPointManager = counter;
  launch();
  seconds(2);  // z = -5 -> about 11: through the first gate
  ASSERT_EQ(counter->collectedCheckPoint, 1);
  body->setVelocity({0, 0, -8});
  seconds(2);  // back through where the first gate stood
  ASSERT_LT(car->transform().position().z, 0.0f);
  EXPECT_EQ(counter->collectedCheckPoint, 1);
  EXPECT_EQ(status(), Status::Playing);
}

TEST_F(PhysicsRun, SlidingIntoAGameOverZoneFails) {
  build(0, 0, false);
  pf::SceneObject* zone = triggerBox("Water", {0, 1, 8});
  zone->setTag("GameOver");
  // The car's sensor meets the zone: its own trigger volume carries the game-over trigger.
  pf::SceneObject* sensor = car->createChild("Sensor");
  auto* sc = sensor->addBehaviour<pf::BoxCollider>();
  sc->size = {1.8f, 1, 4};
  sc->isTrigger = true;
  sensor->addBehaviour<GameOverTriger>()->gameManager = gm;
  launch();
  seconds(3);
  EXPECT_EQ(status(), Status::Fail);
}

TEST_F(PhysicsRun, HittingAHurdleShowsItThenFailsSevenSecondsLater) {
  build(0, 0, false);
  pf::SceneObject* barrier = engine.createObject("Barrier");
  barrier->setTag("Hurdle");
  barrier->transform().setPosition({0, 0.5f, 6});
  barrier->addBehaviour<pf::BoxCollider>()->size = {6, 1, 0.4f};
  auto* hurdle = barrier->addBehaviour<Hurdle>();
  launch();
  seconds(2);
  EXPECT_EQ(level->playerCurrentHealth, 2);
  EXPECT_TRUE(hurdle->blink);
  EXPECT_EQ(orbit->target.get(), barrier);
  EXPECT_TRUE(orbit->object().activeSelf());
  EXPECT_EQ(status(), Status::Playing);
  seconds(7);  // the hit came about 1.1 s after the launch
  EXPECT_EQ(status(), Status::Fail);
}

}  // namespace
