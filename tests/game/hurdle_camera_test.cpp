// Hitting a hurdle shows the crash from the orbit camera: from its first frame to the end the car
// and the hurdle are both in view and the camera is clear of the car.
#include <cmath>

#include "fixture.h"
#include "platform/engine/clip_player.h"
#include "platform/render/components.h"
#include "platform/vehicle/vehicle_controller.h"
#include "game/play/GameManager.h"
#include "game/play/OrbitCamera.h"

using pf::Prefs;

namespace {
// Whether p is inside the view of a camera looking along its object's forward with this vertical
// field of view at 16:9.
bool inView(const pf::SceneObject& cam, float fovY, pf::Vec3 p) {
  pf::Vec3 to = p - cam.transform().position();
  const pf::Transform& t = cam.transform();
  float z = pf::dot(to, t.forward()), x = pf::dot(to, t.right()), y = pf::dot(to, t.up());
  if (z <= 0) return false;
  float tanY = std::tan(fovY / 2 * 3.14159265f / 180), tanX = tanY * 16 / 9;
  return std::fabs(x / z) < tanX && std::fabs(y / z) < tanY;
}
}  // namespace

// From whichever side the car comes at a hurdle, the replay starts with both in view, also where
// the car stops dead against it (the barrier).
TEST_F(GameFixture, HurdleCameraShowsCarAndHurdleFromItsFirstFrame) {
  struct Row {
    pf::Vec3 hurdle;
    float heading;
    int vehicle;
  };
  const pf::Vec3 cone{-23, 0, -8}, barrier{10, 0, 29};
  for (Row r : {Row{cone, 0, 1}, Row{cone, 90, 1}, Row{cone, 180, 1}, Row{barrier, 0, 1},
                Row{cone, 90, 6}}) {
    float heading = r.heading;
    SCOPED_TRACE("hurdle at x " + std::to_string(int(r.hurdle.x)) + ", approach heading " +
                 std::to_string(int(heading)) + ", vehicle " + std::to_string(r.vehicle));
    ASSERT_TRUE(openLevel(4, r.vehicle));
    frames(3);
    auto* gm = engine.findObjectOfType<GameManager>();
    ASSERT_TRUE(gm && gm->vehicle);
    auto* car = gm->vehicle->get<pf::VehicleController>();
    pf::Quat facing = pf::Quat::euler(0, heading, 0);
    car->reset({r.hurdle - facing.forward() * 6 + pf::Vec3{0, 0.6f, 0}, facing});
    frames(20);
    engine.input().setAxis(pf::Axis::Throttle, 1);
    pf::SceneObject* orbit = engine.find("/Cameras/Orbit Camera");
    ASSERT_TRUE(orbit);
    int f = 0;
    while (!orbit->activeInHierarchy() && f++ < 400) frames(1);
    engine.input().setAxis(pf::Axis::Throttle, 0);
    ASSERT_TRUE(orbit->activeInHierarchy()) << "the car never hit the hurdle";
    auto* cam = orbit->get<pf::Camera>();
    auto* oc = orbit->get<OrbitCamera>();
    ASSERT_TRUE(cam && oc && oc->target);
    // Until the level fails, 7 s on: never inside or on top of the car, and the hurdle and the
    // whole car, nose to tail, in view.
    float half = car->tuning().bodyHalfExtents.z;
    for (int i = 0; i < 400 && orbit->activeInHierarchy(); ++i) {
      frames(1);
      pf::Vec3 carAt = gm->vehicle->transform().position();
      pf::Vec3 along = gm->vehicle->transform().forward() * half;
      pf::Vec3 camAt = orbit->transform().position();
      ASSERT_GT(pf::distance(camAt, carAt), 2.5f) << "frame " << i;
      EXPECT_TRUE(inView(*orbit, cam->fieldOfView, carAt + along)) << "frame " << i;
      EXPECT_TRUE(inView(*orbit, cam->fieldOfView, carAt - along)) << "frame " << i;
      EXPECT_TRUE(inView(*orbit, cam->fieldOfView, oc->target->transform().position()))
          << "frame " << i;
    }
  }
}

// On the harbour pier the barrier shuttles on across the pier and out over the quay after it hits
// the car, and the car drives on: every frame of the replay, until the level fails, still shows
// both (watching the barrier alone ended on open water with the car out of frame).
TEST_F(GameFixture, HurdleReplayOnThePierKeepsCarAndBarrierInViewToTheEnd) {
  ASSERT_TRUE(openLevel(26, 1));
  frames(3);
  auto* gm = engine.findObjectOfType<GameManager>();
  ASSERT_TRUE(gm && gm->vehicle);
  pf::SceneObject* barrier = engine.find("/Levels/Level 26/Pieces/Mover 1/Hurdle");
  ASSERT_TRUE(barrier);
  // Waiting short of the barrier's track, then driving at it as it starts across the pier.
  gm->vehicle->get<pf::VehicleController>()->reset({{0, 0.6f, -19}, pf::Quat::euler(0, 0, 0)});
  auto* clip = barrier->get<pf::ClipPlayer>();
  ASSERT_TRUE(clip);
  for (int f = 0; f < 60 * 13 && std::fabs(clip->clipTime() - 9.5f) > 0.01f; ++f) frames(1);
  engine.input().setAxis(pf::Axis::Throttle, 1);
  pf::SceneObject* orbit = engine.find("/Cameras/Orbit Camera");
  ASSERT_TRUE(orbit);
  for (int f = 0; f < 60 * 6 && !orbit->activeInHierarchy(); ++f) frames(1);
  ASSERT_TRUE(orbit->activeInHierarchy()) << "the barrier never hit the car";
  engine.input().setAxis(pf::Axis::Throttle, 0.4f);  // and the player drives on up the pier
  auto* cam = orbit->get<pf::Camera>();
  ASSERT_TRUE(cam);
  int shown = 0;
  float barrierTravel = 0, carTravel = 0;
  pf::Vec3 barrierFrom = barrier->transform().position();
  pf::Vec3 carFrom = gm->vehicle->transform().position();
  for (; shown < 60 * 8 && !gm->gameOver; ++shown) {
    frames(1);
    pf::Vec3 carAt = gm->vehicle->transform().position();
    pf::Vec3 barrierAt = barrier->transform().position();
    barrierTravel = std::max(barrierTravel, pf::distance(barrierAt, barrierFrom));
    carTravel = std::max(carTravel, pf::distance(carAt, carFrom));
    ASSERT_TRUE(inView(*orbit, cam->fieldOfView, carAt)) << "frame " << shown;
    ASSERT_TRUE(inView(*orbit, cam->fieldOfView, barrierAt)) << "frame " << shown;
    ASSERT_GT(pf::distance(orbit->transform().position(), carAt), 2.5f) << "frame " << shown;
  }
  EXPECT_TRUE(gm->gameOver);
  EXPECT_EQ(gm->failReason, "You hit a hurdle");
  EXPECT_GT(shown, 60 * 6.9);
  // The fixture did move them apart: the barrier off across the pier, the car up it.
  EXPECT_GT(barrierTravel, 6);
  EXPECT_GT(carTravel, 6);
}
