// Hitting a hurdle shows the crash from the orbit camera: from its first frame the car and the
// hurdle are both in view and the camera is clear of the car.
#include <cmath>

#include "fixture.h"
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
  };
  const pf::Vec3 cone{-23, 0, -8}, barrier{10, 0, 29};
  for (Row r : {Row{cone, 0}, Row{cone, 90}, Row{cone, 180}, Row{barrier, 0}}) {
    float heading = r.heading;
    SCOPED_TRACE("hurdle at x " + std::to_string(int(r.hurdle.x)) + ", approach heading " +
                 std::to_string(int(heading)));
    Prefs::setInt("Level", 4);
    Prefs::setInt("Vehicle", 1);
    ASSERT_TRUE(engine.openScene("Game Play"));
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
    // Until the level fails, 7 s on: never inside or on top of the car; in the first half
    // second both the car and the hurdle are in view.
    for (int i = 0; i < 400 && orbit->activeInHierarchy(); ++i) {
      frames(1);
      pf::Vec3 carAt = gm->vehicle->transform().position();
      pf::Vec3 camAt = orbit->transform().position();
      ASSERT_GT(pf::distance(camAt, carAt), 2.5f) << "frame " << i;
      if (i >= 30) continue;
      EXPECT_TRUE(inView(*orbit, cam->fieldOfView, carAt)) << "frame " << i;
      EXPECT_TRUE(inView(*orbit, cam->fieldOfView, oc->target->transform().position()))
          << "frame " << i;
    }
  }
}
