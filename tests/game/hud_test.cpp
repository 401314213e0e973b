// The play scene's heads-up display as a player uses it: RESET and the level's running figures.
#include "game/economy/EconomyManager.h"
#include "game/play/GameManager.h"
#include "game/play/UiManager.h"
#include "game/vehicles/PowerUps.h"
#include "platform/physics/physics_components.h"
#include "platform/ui/controls.h"
#include "platform/vehicle/vehicle_controller.h"
#include "tests/game/fixture.h"

using pf::Prefs;

namespace {
// gm and car are null until play has run, so every test calls it before anything else.
struct Hud : GameFixture {
  GameManager* gm = nullptr;
  pf::VehicleController* car = nullptr;
  // Returns void, as the ASSERT macros need, and hands its results to the test through gm and car.
  void play(int level) {
    ASSERT_TRUE(openLevel(level, 1));
    frames(3);
    closeHelp();
    gm = engine.findObjectOfType<GameManager>();
    ASSERT_TRUE(gm && gm->vehicle && gm->levelManager);
    car = gm->playerCarController.get();
    ASSERT_TRUE(car);
  }
  void reset() { ASSERT_TRUE(engine.scriptClick("/Canvas/HUD/Reset Button")); }
  // The path must name an existing object that has a Text, as neither lookup is checked. It is
  // looked up afresh on each call, so it also works after a scene reload.
  std::string text(const std::string& path) { return engine.find(path)->get<pf::Text>()->text; }
  // Distance from the car to the nearest point of the level's route, along the ground.
  float offRoute() {
    const auto& r = gm->levelManager->route;
    pf::Vec3 p = car->transform().position();
    // Stays 1e9 when the route has fewer than two points, so a test should check the route's size
    // first.
    float best = 1e9f;
    for (size_t i = 0; i + 1 < r.size(); ++i) {
      pf::Vec3 a = r[i], d = r[i + 1] - a;
      d.y = 0;
      // The clamp keeps the nearest point on the segment: with a at the origin, d = (10, 0, 0) and
      // p = (13, 0, 4), t is 130 / 100, cut to 1, which leaves dx 3, dz 4 and a distance of 5.
      float t = std::clamp(((p.x - a.x) * d.x + (p.z - a.z) * d.z) / d.lengthSq(), 0.0f, 1.0f);
      float dx = p.x - (a.x + d.x * t), dz = p.z - (a.z + d.z * t);
      best = std::min(best, std::sqrt(dx * dx + dz * dz));
    }
    return best;
  }
};
}  // namespace

TEST_F(Hud, ResetPutsAFlippedCarBackOnItsWheelsOnTheRouteOnceEveryThreeSeconds) {
  play(5);
  ASSERT_GE(gm->levelManager->route.size(), 2u);
  // On its roof, off the route and still rolling.
  pf::Pose flipped{gm->levelManager->route[1] + pf::Vec3{6, 1.5f, 0},
                   pf::Quat::axisAngle({0, 0, 1}, 180)};
  car->reset(flipped);
  car->object().get<pf::RigidBody>()->setVelocity({3, 0, 0});
  frames(60);
  EXPECT_LT(car->transform().rotation().up().y, 0) << "it lies on its roof";
  reset();
  frames(30);
  // An up.y of 0.98 allows a tilt of about 11 degrees.
  EXPECT_GT(car->transform().rotation().up().y, 0.98f) << "back on its wheels";
  EXPECT_LT(car->speedKmh(), 1.0f) << "at rest";
  EXPECT_LT(offRoute(), 1.5f) << "on the route";
  pf::Vec3 placed = car->transform().position();
  // The start is about 6.2 from route[1] (6 across, 1.5 up), so 9 leaves some play but rules out a
  // distant part of the route.
  EXPECT_LT(pf::distance(placed, flipped.position), 9.0f) << "the nearest free spot";

  // Within three seconds a second press does nothing; after them it works again.
  car->reset(flipped);
  frames(60);
  reset();
  frames(30);
  EXPECT_LT(car->transform().rotation().up().y, 0) << "2 s after the last reset";
  // At 60 frames a second the ignored press came 90 frames (1.5 s) after the first, and the next
  // comes at 210 (3.5 s).
  frames(90);
  reset();
  frames(30);
  EXPECT_GT(car->transform().rotation().up().y, 0.98f);

  // Nothing while paused.
  car->reset(flipped);
  // With the 30 frames above this makes 230, past the three seconds, so only the pause can block
  // the press.
  frames(200);
  gm->Pause();
  reset();
  gm->Resume();
  frames(30);
  EXPECT_LT(car->transform().rotation().up().y, 0);
}

TEST_F(Hud, ResetNeverPutsTheCarIntoSomethingSolid) {
  play(5);
  // Beside a building: the route point nearest is blocked by a parked box placed on it.
  pf::Vec3 p = gm->levelManager->route[0] + pf::Vec3{0, 0, 12};
  pf::SceneObject* block = engine.createObject("Block");
  block->transform().setPosition({p.x, 1, p.z});
  block->addBehaviour<pf::BoxCollider>()->size = {8, 2, 8};
  frames(1);
  // Tipped a quarter turn, with its centre 0.5 outside the block's face, which lies 4 from p.
  car->reset({p + pf::Vec3{4.5f, 0.6f, 0}, pf::Quat::axisAngle({1, 0, 0}, 90)});
  frames(10);
  reset();
  frames(30);
  pf::Vec3 at = car->transform().position();
  // Being clear along one axis is enough: 4 is the block's half size and 0.9 the least gap to the
  // car's centre.
  EXPECT_TRUE(std::fabs(at.x - p.x) > 4 + 0.9f || std::fabs(at.z - p.z) > 4 + 0.9f)
      << "placed at " << at.x << "," << at.z << ", outside the block";
  EXPECT_GT(car->transform().rotation().up().y, 0.98f);
}

TEST_F(Hud, ScoreCountsThisLevelsCoinsAndEarningItsCash) {
  play(2);
  EXPECT_EQ(text("/Canvas/HUD/Score/Value"), "0");
  EXPECT_EQ(text("/Canvas/HUD/Earning/Value"), "$0");
  auto coins = engine.findObjectsOfType<PowerUps>();
  ASSERT_GE(coins.size(), 2u);
  coins[0]->collectedBy(*gm->vehicle);
  coins[1]->collectedBy(*gm->vehicle);
  gm->AddCash(40);
  frames(1);
  EXPECT_EQ(text("/Canvas/HUD/Score/Value"), "2");
  // Exactly the 40 added: the two coins count in Score and leave Earning alone.
  EXPECT_EQ(text("/Canvas/HUD/Earning/Value"), "$40");
  gm->Restart();
  ASSERT_TRUE(waitForScene("Game Play"));
  frames(2);
  EXPECT_EQ(text("/Canvas/HUD/Score/Value"), "0") << "a new run counts from nothing";
}
