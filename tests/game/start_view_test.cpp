// Every shipped level opens on the car and the way to go: for its first second the game view
// looks along the route's first leg, sees the car, and nothing solid stands between the two or
// right behind the car; once the car drives off the view settles behind it.
#include <cmath>

#include "fixture.h"
#include "platform/physics/physics_world.h"
#include "platform/render/components.h"
#include "platform/vehicle/vehicle_controller.h"
#include "game/play/GameManager.h"
#include "game/play/LevelManager.h"

using pf::Prefs;

namespace start_view {
constexpr float kDeg = 3.14159265f / 180;

float headingOf(pf::Vec3 v) { return std::atan2(v.x, v.z) / kDeg; }
float angleBetween(float a, float b) { return std::fabs(std::remainder(b - a, 360.0f)); }

bool inView(const pf::SceneObject& cam, float fovY, pf::Vec3 p) {
  const pf::Transform& t = cam.transform();
  pf::Vec3 to = p - t.position();
  float z = pf::dot(to, t.forward()), x = pf::dot(to, t.right()), y = pf::dot(to, t.up());
  float tanY = std::tan(fovY / 2 * kDeg), tanX = tanY * 4 / 3;
  return z > 0 && std::fabs(x / z) < tanX && std::fabs(y / z) < tanY;
}
}  // namespace start_view
using namespace start_view;

TEST_F(GameFixture, EveryLevelStartsLookingAlongItsRoute) {
  ASSERT_TRUE(openLevel(1, 1));
  frames(1);
  auto* first = engine.findObjectOfType<GameManager>();
  ASSERT_TRUE(first);
  const int levels = int(first->Levels.size());
  ASSERT_GE(levels, 40);
  int turnedRound = 0;
  for (int n = 1; n <= levels; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    Prefs::setInt("Level", n);
    ASSERT_TRUE(engine.openScene("Game Play"));
    frames(1);
    auto* gm = engine.findObjectOfType<GameManager>();
    ASSERT_TRUE(gm && gm->vehicle && gm->levelManager);
    pf::SceneObject* camObj = engine.find("/Cameras/Vehicle Camera");
    ASSERT_TRUE(camObj);
    auto* cam = camObj->get<pf::Camera>();
    ASSERT_TRUE(cam);
    auto* car = gm->vehicle->get<pf::VehicleController>();
    ASSERT_TRUE(car && car->physics());
    pf::Vec3 start = gm->vehicle->transform().position();
    float leg = 0;
    bool found = false;
    for (pf::Vec3 p : gm->levelManager->route) {
      pf::Vec3 d{p.x - start.x, 0, p.z - start.z};
      if (d.length() < 1.5f) continue;
      leg = headingOf(d);
      found = true;
      break;
    }
    ASSERT_TRUE(found) << "no route away from the start";
    if (angleBetween(leg, headingOf(gm->vehicle->transform().forward())) > 90) ++turnedRound;

    pf::RayQuery q;
    q.ignore = car->physics()->body();
    q.staticOnly = true;
    for (int f = 0; f < 60; ++f) {
      frames(1);
      pf::Vec3 eye = camObj->transform().position(), look = camObj->transform().forward();
      pf::Vec3 carAt = gm->vehicle->transform().position() + pf::Vec3{0, 0.7f, 0};
      ASSERT_LT(angleBetween(leg, headingOf(look)), 30) << "frame " << f;
      ASSERT_TRUE(inView(*camObj, cam->fieldOfView, carAt)) << "frame " << f;
      ASSERT_FALSE(car->physics()->world().raycast(eye, carAt, q)) << "frame " << f;
      // The way on: nothing solid within 6 m past the car along the line of sight.
      pf::Vec3 flat = pf::Vec3{look.x, 0, look.z}.normalized();
      float half = car->tuning().bodyHalfExtents.z;
      pf::Vec3 from = carAt + flat * (half + 0.5f);
      EXPECT_FALSE(car->physics()->world().raycast(from, from + flat * 6.0f, q)) << "frame " << f;
    }
  }
  // The table has a level that starts by backing up: its view is turned round the car.
  EXPECT_GE(turnedRound, 1);
}

// The reversing start (level 3) holds its view over the bonnet while the car stands, and hands
// back to the usual view behind the car once it moves.
TEST_F(GameFixture, TheTurnedStartViewSettlesBehindTheCarOnceItMoves) {
  ASSERT_TRUE(openLevel(3, 1));
  frames(1);
  auto* gm = engine.findObjectOfType<GameManager>();
  ASSERT_TRUE(gm && gm->vehicle);
  pf::SceneObject* camObj = engine.find("/Cameras/Vehicle Camera");
  ASSERT_TRUE(camObj);
  auto carHeading = [&] { return headingOf(gm->vehicle->transform().forward()); };
  auto camHeading = [&] { return headingOf(camObj->transform().forward()); };
  frames(180);  // three seconds standing: still looking back along the way to the bay
  EXPECT_GT(angleBetween(carHeading(), camHeading()), 150);
  auto* car = gm->vehicle->get<pf::VehicleController>();
  car->setGear(pf::Gear::Reverse);
  engine.input().setAxis(pf::Axis::Throttle, 0.5f);
  frames(150);
  engine.input().setAxis(pf::Axis::Throttle, 0);
  EXPECT_LT(angleBetween(carHeading(), camHeading()), 15);
}
