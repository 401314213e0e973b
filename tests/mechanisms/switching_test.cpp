// Switching from the player's car into a standing forklift and back, through real physics; the
// forklift's forks and their lever.
#include "platform/engine/registry_fields.h"
#include "game/play/Paint.h"
#include "tests/mechanisms/fixture.h"
#include "game/vehicles/Forklifter.h"
#include "game/vehicles/MoveableCar.h"
#include "game/vehicles/MoveableCarTriger.h"
#include "game/vehicles/PlayerCarTriger.h"
#include "game/vehicles/SwitchVehicle.h"
#include "platform/ui/minimap.h"

PF_REGISTER_NAMED(mech_test::FakeClips, "FakeClips")

namespace {

using namespace mech_test;

// Remembers the last colour it was painted, as a mesh renderer of a zone border would be.
class BorderPaint : public pf::Behaviour {
 public:
  pf::Color color{0.5f, 0.5f, 0.5f, 1};
  void SetColor(pf::Color c) { color = c; }
  static void describe(pf::ClassBuilder<BorderPaint>& c) {
    c.op("SetColor", &BorderPaint::SetColor);
  }
};

}  // namespace

PF_REGISTER(BorderPaint)

namespace {

struct Switching : Scene {
  MoveableCar* moveable = nullptr;
  Forklifter* forks = nullptr;
  pf::Button* switchButton = nullptr;
  pf::SceneObject* controls = nullptr;
  BorderPaint *playerBorder = nullptr, *returnBorder = nullptr;
  pf::MiniMap* map = nullptr;

  // The player's car at the origin facing +Z; its zone 10 m ahead; the forklift beside the zone
  // facing +Z, and the forklift's return zone 12 m ahead of the forklift.
  void build() {
    playerCar({0, 0, 0});
    pf::SceneObject* mapObject = engine.createObject("MiniMap");
    map = mapObject->addBehaviour<pf::MiniMap>();
    gm->miniMap = mapObject;
    map->setTarget(&car->object());
    switchButton = button("Switch Button");
    controls = engine.createObject("Forklift Controls");
    controls->setActive(false);

    pf::VehicleController* lift = vehicle("Forklift", "Moveable Car", {6, 0, 10}, "forklift");
    pf::SceneObject* fl = &lift->object();
    forks = fl->addBehaviour<Forklifter>();
    forks->forklifterControls = controls;
    moveable = fl->addBehaviour<MoveableCar>();
    moveable->vehicleType = MoveableCar::VehicleType::Forklift;
    moveable->gameManager = gm;
    moveable->SwitchButton = switchButton;

    auto zone = [&](const char* name, pf::Vec3 at, BorderPaint*& border) -> pf::SceneObject* {
      pf::SceneObject* z = engine.createObject(name);
      z->transform().setPosition(at + pf::Vec3{0, 1, 0});
      box(z, {3.5f, 2, 6}, true);
      pf::SceneObject* b = z->createChild("Border");
      border = b->addBehaviour<BorderPaint>();
      return z;
    };
    auto* pz = zone("Player Zone", {0, 0, 10}, playerBorder)->addBehaviour<PlayerCarTriger>();
    pz->moveableCar = moveable;
    pz->parkingBorder = &playerBorder->object();
    auto* mz = zone("Return Zone", {6, 0, 22}, returnBorder)->addBehaviour<MoveableCarTriger>();
    mz->moveableCar = moveable;
    mz->parkingBorder = &returnBorder->object();
    frames(30);
  }
  bool shown() const { return switchButton->object().activeSelf(); }
  pf::Behaviour* cameraTarget() const { return cam->target.get(); }
};

// The tutorial of this file: drive into the zone, switch, drive the forklift into its return zone,
// switch back. At each step: who has control, what the camera follows, what the zones showed.
TEST_F(Switching, IntoTheForkliftAndBack) {
  build();
  pf::VehicleController* lift = moveable->object().get<pf::VehicleController>();
  ASSERT_FALSE(lift->controlEnabled) << "a moveable car stands still until switched into";
  EXPECT_FALSE(shown());

  drive(pf::Key::Up, 110);  // about 10 m: into the player's zone
  ASSERT_NEAR(car->transform().position().z, 10, 3);
  EXPECT_TRUE(shown());
  EXPECT_EQ(playerBorder->color, (pf::Color{0, 1, 0, 1}));
  EXPECT_EQ(switchButton->onClick.listenerCount(), 1u);

  switchButton->click();
  EXPECT_FALSE(shown());
  EXPECT_FALSE(car->controlEnabled);
  EXPECT_TRUE(lift->controlEnabled);
  EXPECT_EQ(cameraTarget(), lift);
  EXPECT_EQ(gm->drivenVehicle(), lift) << "the speed and gear shown are the forklift's";
  EXPECT_EQ(map->target.get(), &lift->object()) << "the minimap follows the forklift";
  EXPECT_TRUE(controls->activeSelf()) << "forklift controls shown";
  // The play controller still means the player's car.
  EXPECT_EQ(gm->playerCarController.get(), car);
  EXPECT_EQ(gm->vehicle.get(), &car->object());

  // Only the forklift answers the keys now; the car stays parked in its zone.
  pf::Vec3 parked = car->transform().position();
  drive(pf::Key::Up, 150, 90);
  EXPECT_LT(pf::distance(car->transform().position(), parked), 0.05f);
  EXPECT_NEAR(lift->transform().position().z, 22, 3) << "forklift in its return zone";
  EXPECT_TRUE(shown());
  EXPECT_EQ(returnBorder->color, (pf::Color{0, 1, 0, 1}));

  switchButton->click();
  EXPECT_FALSE(shown());
  EXPECT_TRUE(car->controlEnabled);
  EXPECT_FALSE(lift->controlEnabled);
  EXPECT_EQ(cameraTarget(), car);
  EXPECT_EQ(gm->drivenVehicle(), car);
  EXPECT_EQ(map->target.get(), &car->object());
  EXPECT_FALSE(controls->activeSelf());

  // Back in the car: it drives out of its zone (the button stays hidden, border white), then the
  // switch-in is offered again only on a fresh entry.
  drive(pf::Key::Up, 90);
  EXPECT_FALSE(shown());
  EXPECT_EQ(playerBorder->color, pf::Color::white());
  EXPECT_EQ(switchButton->onClick.listenerCount(), 0u);
  drive(pf::Key::Down, 70);  // backs up into the zone
  EXPECT_TRUE(shown()) << "offered again after leaving and coming back";
}

// The button's listeners: one per entry of a collider tagged "Car" (a vehicle with two such
// colliders leaves two, and one tap still ends in one switch); the return zone swaps the switch-in
// listener for the switch-back one; leaving removes everything.
TEST_F(Switching, ListenersFollowTheZones) {
  build();
  moveable->PlayerCarInRange();
  moveable->PlayerCarInRange();
  EXPECT_EQ(switchButton->onClick.listenerCount(), 2u);
  switchButton->click();
  EXPECT_TRUE(moveable->carController.get() == moveable->object().get<pf::VehicleController>());
  EXPECT_TRUE(static_cast<pf::VehicleController*>(moveable->carController.get())->controlEnabled);
  EXPECT_FALSE(car->controlEnabled);

  moveable->MoveableCarInRange();
  EXPECT_EQ(switchButton->onClick.listenerCount(), 1u) << "switch-in listeners replaced";
  switchButton->click();
  EXPECT_TRUE(car->controlEnabled);

  moveable->MoveableCarNotInRange();
  EXPECT_EQ(switchButton->onClick.listenerCount(), 0u);
  EXPECT_FALSE(shown());
}

// Other tags leave the zones alone.
TEST_F(Switching, ZonesIgnoreOtherTags) {
  build();
  pf::SceneObject* stranger = engine.createObject("Stranger");
  stranger->setTag("Player");
  auto* c = box(stranger, {1, 1, 1});
  auto* pz = engine.findObjectOfType<PlayerCarTriger>();
  auto* mz = engine.findObjectOfType<MoveableCarTriger>();
  pz->onTriggerEnter(*c);
  mz->onTriggerEnter(*c);
  EXPECT_FALSE(shown());
  EXPECT_EQ(switchButton->onClick.listenerCount(), 0u);
  stranger->setTag("Car");
  mz->onTriggerEnter(*c);
  EXPECT_FALSE(shown()) << "the return zone answers only the moveable car";
  pz->onTriggerEnter(*c);
  EXPECT_TRUE(shown());
}

// The plain switch zone: shown while the car is in, hidden on leaving or tapping; one more
// listener per entry, never removed.
TEST_F(Switching, PlainSwitchZone) {
  playerCar({0, 0, 0});
  pf::Button* b = button("Change");
  auto* zone = engine.createObject("Zone")->addBehaviour<SwitchVehicle>();
  zone->switchCarButton = &b->object();
  auto* c = box(&car->object(), {1, 1, 1}, true);
  zone->onTriggerEnter(*c);
  EXPECT_TRUE(b->object().activeSelf());
  zone->onTriggerExit(*c);
  EXPECT_FALSE(b->object().activeSelf());
  zone->onTriggerEnter(*c);
  EXPECT_EQ(b->onClick.listenerCount(), 2u);
  b->click();
  EXPECT_FALSE(b->object().activeSelf());
  EXPECT_EQ(b->onClick.listenerCount(), 2u);
}

// The forks: the lever's thresholds are strict, the flags and the lever add up, opposite asks
// cancel, and a bound may be passed by one frame's step.
TEST_F(Switching, ForksFollowTheLeverAndTheButtons) {
  struct Row {
    const char* name;
    float start, lever;
    bool up, down;
    int frames;
    float end;
  };
  const float step = 0.2f / 60;
  const Row rows[] = {
      {"lever at -0.5 does nothing", 0, -0.5f, false, false, 30, 0},
      {"lever at 0.5 does nothing", 0, 0.5f, false, false, 30, 0},
      {"lever pulled raises", 0, -0.6f, false, false, 30, 30 * step},
      {"lever pushed lowers", 0, 0.6f, false, false, 30, -30 * step},
      {"up button raises", 0, 0, true, false, 30, 30 * step},
      {"up held against a pushed lever stays", 0.3f, 0.8f, true, false, 30, 0.3f},
      {"up and down together stay", 0.3f, 0, true, true, 30, 0.3f},
      {"one step past the top, then no further", 0.999f, 0, true, false, 30, 0.999f + step},
      {"one step past the bottom", -0.649f, 0, false, true, 30, -0.649f - step},
  };
  pf::SceneObject* o = engine.createObject("Forklift");
  auto* f = o->addBehaviour<Forklifter>();
  pf::SceneObject* mast = o->createChild("Mast");
  f->lifter = mast->createChild("Lifter");
  pf::SceneObject* slider = engine.createObject("Lever");
  f->lifterSlider = slider->addBehaviour<pf::Slider>();
  f->lifterSlider->minValue = -1;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    f->lifter->transform().setLocalPosition({0, r.start, 0});
    f->lifterSlider->value = r.lever;
    f->lifterMoveUp(r.up);
    f->lifterMoveDown(r.down);
    frames(r.frames);
    EXPECT_NEAR(f->lifter->transform().localPosition().y, r.end, 1e-4f);
  }
}

// Three seconds after start each plate under the lifter becomes solid, sized like its look.
TEST_F(Switching, PlatesBecomeSolidAfterThreeSeconds) {
  build();
  pf::SceneObject* lifter = moveable->object().createChild("Lifter");
  forks->lifter = lifter;
  for (const char* n : {"Left Fork", "Right Fork"}) lifter->createChild(n);
  frames(60);
  EXPECT_FALSE(lifter->child(0)->get<pf::BoxCollider>());
  frames(150);
  for (size_t i = 0; i < 2; ++i) ASSERT_TRUE(lifter->child(i)->get<pf::BoxCollider>()) << i;
}

}  // namespace
