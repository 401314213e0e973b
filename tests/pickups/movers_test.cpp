// Cameras and small movers: followers after N frames, the chase camera's swing, the camera
// cycler, the orbit camera's glide and the spinners.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/misc/log.h"
#include "game/play/GameManager.h"
#include "game/vehicles/Bus.h"
#include "game/vehicles/CameraRotate.h"
#include "game/vehicles/MoveWithPlayer.h"
#include "game/vehicles/ObjectRotation.h"
#include "game/vehicles/PlayerFollow.h"
#include "game/vehicles/SmoothFollowCSharp.h"

namespace {

struct Movers : ::testing::Test {
  pf::Engine engine{pf::EngineOptions{"", "", true}};
  GameManager* gm = nullptr;
  pf::SceneObject* car = nullptr;
  void SetUp() override {
    pf::Log::setEcho(false);
    car = engine.createObject("Car");
    gm = engine.createObject("GameManager")->addBehaviour<GameManager>();
    gm->vehicle = car;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.step(1.0 / 60);
  }
};

void expectNear(pf::Vec3 a, pf::Vec3 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// The car climbs a ramp: the shadow keeps its own height, the marker follows the climb.
TEST_F(Movers, FollowersStayWithTheVehicle) {
  pf::SceneObject* shadow = engine.createObject("Shadow");
  shadow->transform().setPosition({0, 0.05f, 0});
  shadow->addBehaviour<PlayerFollow>()->GameManagerScript = gm;
  pf::SceneObject* marker = engine.createObject("Marker");
  marker->addBehaviour<MoveWithPlayer>()->gameManager = gm;
  frames(1);
  for (int i = 1; i <= 30; ++i) {
    car->transform().setPosition({0.1f * i, 0.05f * i, 0.5f * i});
    frames(1);
  }
  expectNear(shadow->transform().position(), {3, 0.05f, 15});
  expectNear(marker->transform().position(), {3, 1.5f, 15});
  // The shadow took its vehicle at start; the marker reads the controller's vehicle every frame.
  pf::SceneObject* other = engine.createObject("Other");
  other->transform().setPosition({-5, 0, -5});
  gm->vehicle = other;
  frames(1);
  expectNear(marker->transform().position(), {-5, 0, -5});
  expectNear(shadow->transform().position(), {3, 0.05f, 15});
}

// The vehicle turns by 90 degrees at once: the chase camera covers 3 x dt of what is left each
// frame, the shorter way round, and stays 6 m behind on the vehicle's plane, 1.5 m above it.
TEST_F(Movers, ChaseCameraSwingsAfterATurnTheShorterWay) {
  pf::SceneObject* cam = engine.createObject("Chase");
  cam->transform().setPosition({0, 1.5f, -6});
  auto* f = cam->addBehaviour<SmoothFollowCSharp>();
  f->GameManagerScript = gm;
  frames(1);
  ASSERT_EQ(f->target.get(), car);
  frames(5);
  EXPECT_NEAR(cam->transform().eulerAngles().y, 0, 1e-3);
  for (float turn : {90.0f, -60.0f}) {  // -60 is 300: the camera goes back through 0, not round
    car->transform().setEulerAngles({0, turn, 0});
    float before = std::remainder(cam->transform().eulerAngles().y, 360.0f);
    frames(1);
    float after = std::remainder(cam->transform().eulerAngles().y, 360.0f);
    EXPECT_NEAR(after - before, (turn - before) * 3.0f / 60, 0.05f) << turn;
    frames(240);
    EXPECT_NEAR(std::remainder(cam->transform().eulerAngles().y - turn, 360.0f), 0, 0.1f);
    pf::Vec3 behind = pf::Quat::euler(0, turn, 0).rotate({0, 0, -6});
    expectNear(cam->transform().position(), behind + pf::Vec3{0, 1.5f, 0}, 0.05f);
  }
  // Nothing to follow: it stays put.
  pf::SceneObject* idle = engine.createObject("Idle");
  idle->transform().setPosition({1, 2, 3});
  idle->addBehaviour<SmoothFollowCSharp>();
  frames(10);
  expectNear(idle->transform().position(), {1, 2, 3});
}

TEST_F(Movers, CameraCyclerStepsThroughItsCameras) {
  struct Row {
    int cameras;
    std::vector<int> activeAfterEachCall;
  };
  const Row rows[] = {{3, {1, 2, 0, 1}}, {1, {0, 0}}, {0, {-1, -1}}};
  for (const Row& r : rows) {
    auto* bus = engine.createObject("Bus")->addBehaviour<Bus>();
    std::vector<pf::SceneObject*> cams;
    for (int i = 0; i < r.cameras; ++i) {
      cams.push_back(engine.createObject("Cam"));
      bus->Cameras.push_back(cams.back());
    }
    for (int expected : r.activeAfterEachCall) {
      bus->ChangeCamera();
      EXPECT_EQ(bus->selectedCamera, std::max(expected, 0));
      for (int i = 0; i < r.cameras; ++i) EXPECT_EQ(cams[i]->activeSelf(), i == expected);
    }
  }
}

// The orbit camera glides in from the origin towards its orbit point, 20 m out and 35 degrees up
// on the target's -z side at yaw 0; a smoothing time of 0 is as good as a tiny one.
TEST_F(Movers, OrbitCameraGlidesIntoItsOrbit) {
  pf::SceneObject* target = engine.createObject("Target");
  target->transform().setPosition({10, 0, 10});
  for (float smooth : {0.05f, 0.0f}) {
    pf::SceneObject* cam = engine.createObject("Orbit");
    auto* o = cam->addBehaviour<CameraRotate>();
    o->TargetLookAt = target;
    o->speed = 0;
    o->X_Smooth = o->Y_Smooth = smooth;
    frames(1);
    pf::Vec3 goal = pf::Vec3{10, 0, 10} + pf::Vec3{0, 20 * std::sin(35 * pf::kDeg2Rad),
                                                   -20 * std::cos(35 * pf::kDeg2Rad)};
    expectNear(o->desiredPosition, goal);
    pf::Vec3 p = cam->transform().position();
    if (smooth > 0) {
      EXPECT_GT(p.y, 0);  // on its way from the origin, not there yet
      EXPECT_LT(p.y, goal.y - 1);
    }
    frames(60);
    expectNear(cam->transform().position(), goal, 0.01f);
    EXPECT_FALSE(std::isnan(cam->transform().position().x));
    pf::Vec3 look = cam->transform().forward();
    expectNear(look, (target->transform().position() - goal).normalized(), 1e-3f);
    engine.destroy(cam);
  }
  // At 80 degrees a second, a quarter turn takes 1.125 s.
  auto* o = engine.createObject("Orbit")->addBehaviour<CameraRotate>();
  o->TargetLookAt = target;
  frames(1);
  float start = o->rotX;
  frames(60);
  EXPECT_NEAR(o->rotX - start, 80, 0.01f);
}

// x and y on: a turn about the local x axis, then about the new local y axis, every frame.
TEST_F(Movers, SpinnerTurnsAboutItsOwnAxesXFirst) {
  pf::SceneObject* o = engine.createObject("Spinner");
  auto* r = o->addBehaviour<ObjectRotation>();
  r->speed = 60 * 30;  // 30 degrees per frame
  r->x = r->y = true;
  frames(1);  // start
  pf::Quat before = o->transform().rotation();
  frames(1);
  pf::Quat expected =
      before * pf::Quat::axisAngle({1, 0, 0}, 30) * pf::Quat::axisAngle({0, 1, 0}, 30);
  expectNear(o->transform().forward(), expected.forward(), 1e-4f);
  expectNear(o->transform().up(), expected.up(), 1e-4f);
}

}  // namespace
