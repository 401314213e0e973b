// A car body with nose and tail markers slides into a bay through the physics step: the sensors
// see the markers and the bar completes the level about 3 s after both are in.
#include "fixture.h"
#include "platform/engine/registry_fields.h"
#include "platform/physics/physics_components.h"
#include "game/play/GameManager.h"
#include "game/play/Parking.h"
#include "game/play/ParkingCollider.h"
#include "game/play/ParkingProgressBar.h"

namespace {

struct PhysicsBay : playtest::World {};

TEST_F(PhysicsBay, MarkersDrivenIntoTheSensorsCompleteTheLevel) {
  pf::installPhysics(engine);
  auto* gm = obj("GameManager")->addBehaviour<GameManager>();
  gm->time = 1000;
  pf::SceneObject* bay = obj("Bay");
  auto* parking = bay->addBehaviour<Parking>();
  for (auto [name, type, z] :
       {std::tuple{"Front Sensor", ParkingCollider::ColliderType::front, 2.3f},
        std::tuple{"Rear Sensor", ParkingCollider::ColliderType::rear, -2.3f}}) {
    pf::SceneObject* s = obj(name, bay);
    s->transform().setLocalPosition({0, 1, z});
    auto* box = s->addBehaviour<pf::BoxCollider>();
    box->size = {3.4f, 2, 1.4f};
    box->isTrigger = true;
    auto* pc = s->addBehaviour<ParkingCollider>();
    pc->colliderType = type;
    pc->parking = parking;
  }
  pf::SceneObject* barObj = obj("Progress", bay, false);
  auto* bar = barObj->addBehaviour<ParkingProgressBar>();
  bar->gameManager = gm;
  parking->parkingProgressBar = bar;

  // The car: a kinematic body 4.4 m long, markers inside its bumpers, starting well before the bay.
  pf::SceneObject* car = obj("Car");
  car->transform().setPosition({0, 0, -12});
  car->addBehaviour<pf::RigidBody>()->isKinematic = true;
  for (auto [tag, z] :
       {std::pair{"Car Front Collider", 2.1f}, std::pair{"Car Rear Collider", -2.1f}}) {
    pf::SceneObject* m = obj(tag, car);
    m->setTag(tag);
    m->transform().setLocalPosition({0, 0.6f, z});
    auto* box = m->addBehaviour<pf::BoxCollider>();
    box->size = {0.8f, 0.3f, 0.2f};
    box->isTrigger = true;
  }
  // Drive at 4 m/s until the car stands in the middle of the bay, then stop.
  int parkedAt = -1, doneAt = -1;
  for (int f = 0; f < 600 && doneAt < 0; ++f) {
    pf::Vec3 p = car->transform().position();
    if (p.z < 0) car->transform().setPosition({0, 0, std::min(0.0f, p.z + 4.0f / 60)});
    engine.step(kDt);
    if (parkedAt < 0 && barObj->activeSelf()) parkedAt = f;
    if (gm->levelComplete) doneAt = f;
  }
  ASSERT_GE(parkedAt, 0) << "the bar never started";
  EXPECT_TRUE(parking->frontTriger && parking->rearTriger);
  EXPECT_TRUE(gm->levelComplete);
  EXPECT_NEAR(doneAt - parkedAt, 202, 2);  // 101 waits of 0.03 s, two frames each at 60 Hz
  EXPECT_EQ(parking->parkingImageColor, pf::Color::white());  // no outline authored: not recoloured
}

}  // namespace
