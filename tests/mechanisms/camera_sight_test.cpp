// The chase camera keeps the car in sight: backing up to a wall it stays on the car's side of the
// wall, and under a low deck it stays below the deck; every frame the line from the camera to the
// car is clear and the camera is never inside the car's body.
#include "fixture.h"
#include "platform/physics/physics_components.h"
#include "platform/vehicle/vehicle_camera.h"

namespace mech_test {
namespace {

struct CameraSight : Scene {
  int blocked = 0, inside = 0, frames_ = 0;

  pf::SceneObject* solid(const char* name, pf::Vec3 at, pf::Vec3 size) {
    pf::SceneObject* o = engine.createObject(name);
    o->transform().setPosition(at);
    box(o, size);
    return o;
  }
  // One frame, then the checks: the line between the camera and the middle of the car, both ways
  // (a ray that starts inside a box does not see it), and the camera outside the car's body.
  void frameAndLook() {
    frames(1);
    ++frames_;
    pf::PhysicsWorld& world = car->physics()->world();
    pf::Vec3 eye = cam->transform().position();
    pf::Vec3 middle = car->transform().position() + pf::Vec3{0, 1.0f, 0};
    pf::RayQuery q;
    q.ignore = car->physics()->body();
    if (world.raycast(eye, middle, q) || world.raycast(middle, eye, q)) ++blocked;
    pf::Vec3 local = car->transform().rotation().conjugate().rotate(eye - car->transform().position());
    const pf::VehicleTuning& t = car->tuning();
    if (std::abs(local.x) < t.bodyHalfExtents.x && std::abs(local.z) < t.bodyHalfExtents.z &&
        local.y < t.bodyCenter.y + t.bodyHalfExtents.y)
      ++inside;
  }
};

TEST_F(CameraSight, BackingUpToAWall) {
  playerCar({0, 0, 0});
  cam->setTarget(car);
  // A wall 2 m behind the tail: the camera's usual spot, 6.5 m back, is behind it.
  solid("Wall", {0, 1.5f, -4.6f}, {12, 3, 0.4f});
  for (int i = 0; i < 30; ++i) frameAndLook();
  engine.input().queueKey(pf::Key::Down, true);  // into reverse, then back up to the wall
  for (int i = 0; i < 240; ++i) frameAndLook();
  engine.input().queueKey(pf::Key::Down, false);
  EXPECT_LT(car->transform().position().z, -1.0f) << "the car backed up towards the wall";
  EXPECT_EQ(blocked, 0) << "of " << frames_ << " frames";
  EXPECT_EQ(inside, 0);
  EXPECT_GT(cam->transform().position().z, -4.4f) << "the camera stays on the car's side";
  // Driving away, the camera eases back out to its usual distance.
  engine.input().queueKey(pf::Key::Up, true);
  for (int i = 0; i < 150; ++i) frameAndLook();
  engine.input().queueKey(pf::Key::Up, false);
  engine.input().queueKey(pf::Key::Down, true);  // brakes to a stop (the gear stays forward)
  for (int i = 0; i < 150; ++i) frameAndLook();
  engine.input().queueKey(pf::Key::Down, false);
  for (int i = 0; i < 60; ++i) frameAndLook();
  EXPECT_EQ(blocked, 0);
  pf::Vec3 back = car->transform().position() - cam->transform().position();
  EXPECT_NEAR(std::hypot(back.x, back.z), cam->distance, 1.0f);
}

TEST_F(CameraSight, UnderALowDeck) {
  playerCar({0, 0, -20});
  cam->setTarget(car);
  // A deck whose underside is 2.3 m up, below the camera's usual height, over the road ahead.
  solid("Deck", {0, 2.45f, 10}, {12, 0.3f, 30});
  for (int i = 0; i < 30; ++i) frameAndLook();
  engine.input().queueKey(pf::Key::Up, true);
  for (int i = 0; i < 300; ++i) frameAndLook();
  engine.input().queueKey(pf::Key::Up, false);
  EXPECT_GT(car->transform().position().z, 5.0f) << "the car drove in under the deck";
  EXPECT_EQ(blocked, 0) << "of " << frames_ << " frames";
  EXPECT_EQ(inside, 0);
  EXPECT_LT(cam->transform().position().y, 2.3f);
}

}  // namespace
}  // namespace mech_test
