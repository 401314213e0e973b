// Reverse guide lines: the path they draw bends with the steering the way the vehicle really goes,
// and they show only while reversing with the parking assist on.
#include "../game/fixture.h"
#include "platform/render/components.h"
#include "platform/vehicle/vehicle_controller.h"
#include "game/play/GameManager.h"
#include "game/play/ReverseGuideLines.h"

using pf::Key;
using pf::Vec2;

TEST(GuideLines, ThePathBendsWithTheSteering) {
  const float wb = 2.6f, half = 0.8f;
  // Straight: each wheel runs straight back from its place on the rear axle.
  for (float back : {0.0f, 1.0f, 3.0f}) {
    Vec2 p = ReverseGuideLines::path(wb, 0, -half, back);
    EXPECT_NEAR(p.x, -half, 1e-5f);
    EXPECT_NEAR(p.y, -wb / 2 - back, 1e-5f);
  }
  // Wheels turned right: the tail swings right, more the further back, and steering left mirrors
  // it.
  float last = 0;
  for (float back : {1.0f, 2.0f, 3.0f}) {
    Vec2 r = ReverseGuideLines::path(wb, 25, 0, back);
    Vec2 l = ReverseGuideLines::path(wb, -25, 0, back);
    EXPECT_GT(r.x, last + 0.05f) << back;
    EXPECT_NEAR(l.x, -r.x, 1e-4f);
    EXPECT_NEAR(l.y, r.y, 1e-4f);
    last = r.x;
  }
  // Turning right, the right wheel is on the inside: it stays on a tighter circle about the same
  // centre (wheelbase / tan(steer) to the right of the rear axle).
  float radius = wb / std::tan(25 * pf::kDeg2Rad);
  Vec2 centre{radius, -wb / 2};
  auto dist = [&](Vec2 p) { return std::hypot(p.x - centre.x, p.y - centre.y); };
  for (float back : {0.5f, 2.0f, 3.0f}) {
    EXPECT_NEAR(dist(ReverseGuideLines::path(wb, 25, half, back)), radius - half, 1e-3f);
    EXPECT_NEAR(dist(ReverseGuideLines::path(wb, 25, -half, back)), radius + half, 1e-3f);
  }
  // A vehicle steering with its rear wheels turns about its front axle: its tail, where the turned
  // wheels are, swings the same way and wider.
  EXPECT_GT(ReverseGuideLines::path(wb, 25, 0, 2, true).x,
            ReverseGuideLines::path(wb, 25, 0, 2).x + 0.3f);
}

namespace {
struct GuideLinesGame : GameFixture {
  GameManager* play() {
    pf::Prefs::setInt("Level", 1);
    pf::Prefs::setInt("Vehicle", 1);
    EXPECT_TRUE(engine.openScene("Game Play"));
    frames(2);
    engine.scriptClick("/Canvas/Help/Panel/Card/Got It");
    frames(1);
    return engine.findObjectOfType<GameManager>();
  }
};
}  // namespace

// Reversing with the wheels turned, the vehicle's rear axle follows the line the guides drew.
TEST_F(GuideLinesGame, TheVehicleFollowsTheLinesItWasShown) {
  GameManager* gm = play();
  ASSERT_TRUE(gm && gm->vehicle);
  auto* guides = gm->vehicle->get<ReverseGuideLines>();
  auto* car = gm->vehicle->get<pf::VehicleController>();
  ASSERT_TRUE(guides && car);
  EXPECT_FALSE(guides->shown());
  car->setGear(pf::Gear::Reverse);
  engine.input().queueKey(Key::Left, true);
  frames(40);  // the wheels reach their lock
  ASSERT_TRUE(guides->shown());
  const pf::VehicleTuning& tu = car->tuning();
  float steer = car->physics()->steerAngle();
  ASSERT_LT(steer, -10);
  // The predicted path of the rear axle's middle, in the world, from where the vehicle stands now.
  pf::Transform& t = gm->vehicle->transform();
  std::vector<pf::Vec3> predicted;
  for (float back = 0; back <= 3.01f; back += 0.1f) {
    Vec2 p = ReverseGuideLines::path(tu.wheelbase, steer, 0, back);
    predicted.push_back(t.transformPoint({p.x, 0, p.y}));
  }
  // The far end of each drawn line is on the left of the vehicle.
  pf::SceneObject* farLeft = guides->pieces()[size_t(guides->segments - 1)];
  EXPECT_LT(farLeft->transform().localPosition().x, -tu.track / 2 - 0.2f);

  engine.input().queueKey(Key::Down, true);
  frames(60);
  engine.input().queueKey(Key::Down, false);
  pf::Vec3 axle = t.transformPoint({0, 0, -tu.wheelbase / 2});
  float nearest = 1e9f, travelled = 0;
  for (auto& p : predicted) {
    pf::Vec3 d = p - axle;
    nearest = std::min(nearest, std::hypot(d.x, d.z));
  }
  pf::Vec3 moved = axle - predicted.front();
  travelled = std::hypot(moved.x, moved.z);
  EXPECT_GT(travelled, 0.8f);
  EXPECT_LT(nearest, 0.3f) << "after " << travelled << " m";
  engine.input().queueKey(Key::Left, false);
}

TEST_F(GuideLinesGame, ShownOnlyInReverseWithTheAssistOn) {
  GameManager* gm = play();
  ASSERT_TRUE(gm && gm->vehicle);
  auto* guides = gm->vehicle->get<ReverseGuideLines>();
  auto* car = gm->vehicle->get<pf::VehicleController>();
  ASSERT_TRUE(guides && car);
  frames(2);
  EXPECT_FALSE(guides->shown()) << "drive";
  car->setGear(pf::Gear::Reverse);
  frames(2);
  EXPECT_TRUE(guides->shown());
  pf::Prefs::setInt("ParkingAssist", 0);  // switched off from the pause panel's options
  frames(2);
  EXPECT_FALSE(guides->shown());
  pf::Prefs::setInt("ParkingAssist", 1);
  car->setControlEnabled(false);  // the level has ended, or the player left the vehicle
  frames(2);
  EXPECT_FALSE(guides->shown());
}
