// Remappable driving keys: what the stored value may say, and that a remapped key drives.
#include "platform/vehicle/key_bindings.h"
#include "../game/fixture.h"
#include "game/play/GameManager.h"
#include "game/play/ParkingAssist.h"
#include "platform/physics/physics_components.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"

using pf::DriveAction;
using pf::Key;
using pf::KeyBindings;

// Each row is parsed on its own, then checked twice: for the keys the action ends up with, and for
// the problem reported. A rejected entry must leave that action on its default keys and add
// exactly one message. An entry with a single key fills the second slot with Key::Unknown.
TEST(KeyBindings, BadEntriesFallBackToTheDefaultEachWithALine) {
  struct Case {
    const char* stored;
    DriveAction action;
    std::array<Key, 2> want;
    const char* says;  // "" for no problem
  } cases[] = {
      {R"({"forward": ["I", "K"]})", DriveAction::Forward, {Key::I, Key::K}, ""},
      {R"({"camera": ["V"]})", DriveAction::Camera, {Key::V, Key::Unknown}, ""},
      {R"({"pause": ["P"]})", DriveAction::Pause, {Key::P, Key::Unknown}, ""},
      {R"({"forward": ["Nope"]})", DriveAction::Forward, {Key::Up, Key::W}, "unknown key"},
      {R"({"forward": "W"})", DriveAction::Forward, {Key::Up, Key::W}, "not a list"},
      {R"({"forward": ["A", "B", "C"]})", DriveAction::Forward, {Key::Up, Key::W}, "not a list"},
      {R"({"left": ["Return"]})", DriveAction::Left, {Key::Left, Key::A}, "the menus need"},
      {R"({"left": ["Escape"]})", DriveAction::Left, {Key::Left, Key::A}, "the menus need"},
      {R"({"back": ["W"]})", DriveAction::Back, {Key::Down, Key::S}, "another action has"},
      {R"({"gear": ["T", "T"]})", DriveAction::Gear, {Key::R, Key::Unknown}, "another action has"},
      {R"([1, 2])", DriveAction::Forward, {Key::Up, Key::W}, "not a JSON object"},
      {R"({"fly": ["F"]})", DriveAction::Forward, {Key::Up, Key::W}, "unknown action"},
  };
  for (auto& c : cases) {
    std::vector<std::string> problems;
    KeyBindings b = KeyBindings::parse(c.stored, &problems);
    EXPECT_EQ(b.of(c.action), c.want) << c.stored;
    if (*c.says) {
      // Must stop the test here, because the next line reads problems[0].
      ASSERT_EQ(problems.size(), 1u) << c.stored;
      EXPECT_NE(problems[0].find(c.says), std::string::npos) << problems[0];
    } else {
      // The streamed problems[0] is evaluated only when the check fails, and then the list has an
      // element to print.
      EXPECT_TRUE(problems.empty()) << c.stored << ": " << problems[0];
    }
  }
  // A key freed by one remap can go to another action; the one it came from no longer has it.
  KeyBindings swap = KeyBindings::parse(R"({"forward": ["Up", "S"], "back": ["Down"]})");
  // S now belongs to forward, and back lists Down alone, so its second slot is Unknown instead of
  // the default S.
  EXPECT_EQ(swap.of(DriveAction::Back), (std::array<Key, 2>{Key::Down, Key::Unknown}));
  // toJson has to write a form that parse reads back to the same keys, empty slots included.
  EXPECT_EQ(KeyBindings::parse(swap.toJson()).keys, swap.keys);
}

struct KeyBindingsGame : GameFixture {
  // Returns the manager of a freshly opened level with the help closed, ready for keys. It uses
  // EXPECT because gtest's ASSERT macros need a void function, so callers check the result for
  // null themselves. Anything stored under KeyBindings must be in Prefs before this call.
  GameManager* play() {
    pf::Prefs::setInt("Level", 1);
    pf::Prefs::setInt("Vehicle", 1);
    EXPECT_TRUE(engine.openScene("Game Play"));
    frames(2);
    closeHelp();
    return engine.findObjectOfType<GameManager>();
  }
  // Holds the key for 90 frames and returns the squared ground distance covered, leaving height
  // out so that vertical movement does not count as driving. Limits compared with it are squares
  // too: 0.01 means 0.1 units of travel, and 1.0 means 1 unit.
  float driveWith(GameManager* gm, Key k) {
    pf::Vec3 start = gm->vehicle->transform().position();
    engine.input().queueKey(k, true);
    frames(90);
    engine.input().queueKey(k, false);
    pf::Vec3 d = gm->vehicle->transform().position() - start;
    return d.x * d.x + d.z * d.z;
  }
  // The current bindings outlive a single test, so a remap left in place would change the keys of
  // the tests that run after it.
  void TearDown() override { KeyBindings::current() = KeyBindings::defaults(); }
};

TEST_F(KeyBindingsGame, RemappedKeysDriveAndSurviveARestart) {
  KeyBindings b = KeyBindings::defaults();
  // Unknown in the second slot is what takes W away from forward; the whole pair is replaced, not
  // just its first key.
  b.keys[size_t(DriveAction::Forward)] = {Key::I, Key::Unknown};
  b.keys[size_t(DriveAction::Camera)] = {Key::V, Key::Unknown};
  pf::saveKeyBindings(b);
  KeyBindings::current() = KeyBindings::defaults();  // as after a restart: only the store knows

  GameManager* gm = play();
  ASSERT_TRUE(gm && gm->vehicle);
  EXPECT_EQ(KeyBindings::current().of(DriveAction::Forward)[0], Key::I);
  EXPECT_LT(driveWith(gm, Key::W), 0.01f) << "W no longer drives";
  EXPECT_GT(driveWith(gm, Key::I), 1.0f) << "I drives";

  auto* cam = engine.findObjectOfType<pf::VehicleCamera>();
  ASSERT_TRUE(cam);
  EXPECT_EQ(cam->view(), pf::VehicleView::Chase);
  // The old camera key must do nothing now. One frame runs between down and up so that the press
  // is processed while the key is held.
  engine.input().queueKey(Key::C, true);
  frames(1);
  engine.input().queueKey(Key::C, false);
  EXPECT_EQ(cam->view(), pf::VehicleView::Chase);
  engine.input().queueKey(Key::V, true);
  frames(1);
  engine.input().queueKey(Key::V, false);
  EXPECT_EQ(cam->view(), pf::VehicleView::TopDown);
}

TEST_F(KeyBindingsGame, ABadStoredEntryIsLoggedAndTheRestKept) {
  pf::Prefs::setString("KeyBindings", R"({"forward": ["Return"], "handbrake": ["B"]})");
  GameManager* gm = play();
  ASSERT_TRUE(gm);
  EXPECT_TRUE(pf::Log::contains(
      "KeyBindings: \"forward\" uses a key the menus need; using the default keys for it"));
  EXPECT_EQ(KeyBindings::current().of(DriveAction::Forward)[0], Key::Up);
  EXPECT_EQ(KeyBindings::current().of(DriveAction::Handbrake)[0], Key::B);
}

// C cycles chase, top-down, bumper and back; each view sits where it should.
TEST_F(KeyBindingsGame, CameraKeyCyclesTheViews) {
  GameManager* gm = play();
  ASSERT_TRUE(gm && gm->vehicle);
  auto* cam = engine.findObjectOfType<pf::VehicleCamera>();
  ASSERT_TRUE(cam);
  // The 30 frames after the release give the camera time to reach its new place before the
  // position is measured.
  auto press = [&] {
    engine.input().queueKey(Key::C, true);
    frames(1);
    engine.input().queueKey(Key::C, false);
    frames(30);
  };
  // Offset from car to camera in world axes: y is the height above the car, and the dot product
  // with forward is positive ahead of it and negative behind.
  auto rel = [&] { return cam->transform().position() - gm->vehicle->transform().position(); };
  pf::Vec3 chase = rel();
  press();
  EXPECT_EQ(cam->view(), pf::VehicleView::TopDown);
  EXPECT_GT(rel().y, chase.y + 3);
  press();
  EXPECT_EQ(cam->view(), pf::VehicleView::Bumper);
  EXPECT_LT(rel().y, 2);
  EXPECT_GT(pf::dot(rel(), gm->vehicle->transform().forward()), 1) << "on the nose, not behind";
  press();
  EXPECT_EQ(cam->view(), pf::VehicleView::Chase);
  EXPECT_LT(pf::dot(rel(), gm->vehicle->transform().forward()), -3);
}

// Reversing towards a wall, the beeps come faster as it comes closer; driving away they stop.
TEST_F(KeyBindingsGame, ParkingAssistBeepsFasterNearerTheWall) {
  GameManager* gm = play();
  ASSERT_TRUE(gm && gm->vehicle);
  auto* assist = gm->vehicle->get<ParkingAssist>();
  ASSERT_TRUE(assist);
  auto* car = gm->vehicle->get<pf::VehicleController>();
  ASSERT_TRUE(car);
  car->setGear(pf::Gear::Reverse);
  const pf::Transform& t = gm->vehicle->transform();
  // Stands a wall behind the car with the given gap, counts the beeps over 120 frames and returns
  // them with the nearest distance the assist reports.
  auto beepsAt = [&](float gap) {
    pf::SceneObject* wall = engine.createObject("Wall");
    float tail = car->tuning().bodyCenter.z - car->tuning().bodyHalfExtents.z;
    // The box is 1 deep, so its centre goes half a unit beyond the gap. With the tail at -2 and a
    // gap of 0.8 the centre is at -3.3 and the near face at -2.8.
    wall->transform().setPosition(t.position() + t.forward() * (tail - gap - 0.5f) +
                                  pf::Vec3{0, 1, 0});
    wall->transform().setRotation(t.rotation());
    wall->addBehaviour<pf::BoxCollider>()->size = {6, 2, 1};
    frames(2);
    // beeps() is a running count, so only the difference belongs to this wall.
    int before = assist->beeps();
    frames(120);
    float seen = assist->nearest();
    // The distance is read before the wall goes, and the extra frame keeps this wall out of the
    // next measurement.
    engine.destroy(wall);
    frames(1);
    return std::pair{assist->beeps() - before, seen};
  };
  auto [far, farSeen] = beepsAt(2.5f);
  auto [near, nearSeen] = beepsAt(0.8f);
  EXPECT_NEAR(farSeen, 2.5f, 0.2f);
  EXPECT_NEAR(nearSeen, 0.8f, 0.2f);
  EXPECT_GT(far, 0);
  EXPECT_GT(near, far + 4);
  auto [none, noneSeen] = beepsAt(10);
  EXPECT_EQ(none, 0);
}

// The level's on-screen actions have keys (Backspace for RESET here): the key presses the button
// as a finger would, and a recording keeps the key, not a touch, so its replay presses once.
TEST_F(KeyBindingsGame, AnActionKeyPressesItsButtonAndIsRecordedAsTheKey) {
  GameManager* gm = play();
  ASSERT_TRUE(gm && gm->vehicle);
  int clicks = 0;
  engine.find("/Canvas/HUD/Reset Button")->get<pf::Button>()->onClick.addListener([&] {
    ++clicks;
  });
  EXPECT_GT(driveWith(gm, Key::W), 1.0f);
  engine.input().queueKey(Key::Backspace, true);
  frames(1);
  EXPECT_EQ(clicks, 0) << "a finger's click comes with the release";
  engine.input().queueKey(Key::Backspace, false);
  frames(3);
  EXPECT_EQ(clicks, 1);
  int keys = 0, touches = 0;
  for (const pf::RunAction& a : gm->recorder.run().actions) {
    // Each comparison adds 0 or 1, so the down and the up of Backspace count separately. A press
    // stored as a touch on the button would show up in the other sum.
    keys += a.kind == pf::RunAction::Kind::Key && a.key == uint8_t(Key::Backspace);
    touches +=
        a.kind == pf::RunAction::Kind::Control && a.object.find("Reset") != std::string::npos;
  }
  EXPECT_EQ(keys, 2);  // down and up
  EXPECT_EQ(touches, 0);
}
