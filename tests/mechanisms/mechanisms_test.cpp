// The level mechanisms through real physics: an elevator and a lift carry the car up with its
// controller on, a turntable turns it with the controller off, a barrier opens for vehicle bodies.
#include "tests/mechanisms/fixture.h"
#include "game/vehicles/Barrier.h"
#include "game/vehicles/Elivator.h"
#include "game/vehicles/RotatingDisc.h"
#include "game/vehicles/RotatingDiscCollider.h"
#include "game/vehicles/VerticalLift.h"

namespace {

using namespace mech_test;

struct Mechanisms : Scene {
  // A platform 4 m wide and 7 m long whose top is at the ground, 8 m ahead of the car, with a
  // trigger over its middle and a clip player on it.
  pf::SceneObject* platform(const char* name, FakeClips*& clips) {
    pf::SceneObject* p = engine.createObject(name);
    p->transform().setPosition({0, 0, 8});
    pf::SceneObject* deck = p->createChild("Deck");
    deck->transform().setLocalPosition({0, -0.15f, 0});
    box(deck, {4, 0.3f, 7});
    clips = p->addBehaviour<FakeClips>();
    return p;
  }
  pf::BoxCollider* zone(pf::SceneObject* parent, pf::Vec3 size) {
    pf::SceneObject* z = parent->createChild("Trigger");
    z->transform().setLocalPosition({0, 1, 0});
    return box(z, size, true);
  }
};

// The elevator rises 4 m in 4 s when the car drives on: the car keeps its controller and rides up
// level, without sinking, bobbing or sliding, and drives off at the top.
TEST_F(Mechanisms, ElevatorCarriesTheCarUpWithItsController) {
  playerCar({0, 0, 0});
  FakeClips* clips = nullptr;
  pf::SceneObject* p = platform("Elevator", clips);
  clips->clips["Elivator Up"] = {{0, 4, 0}, 0, 4, {}};
  pf::SceneObject* trigger = zone(p, {2, 2, 2})->objectPtr();
  auto* elevator = trigger->addBehaviour<Elivator>();
  elevator->animation = p;
  // The upper floor beyond the shaft.
  pf::SceneObject* deck = engine.createObject("Upper Deck");
  deck->transform().setPosition({0, 3.75f, 21.5f});
  box(deck, {8, 0.5f, 20});
  frames(30);

  drive(pf::Key::Up, 100, 90);  // onto the platform, stop
  ASSERT_EQ(clips->played, std::vector<std::string>{"Elivator Up"});
  pf::Vec3 onDeck = car->transform().position() - p->transform().position();
  float lowest = 1e9f, highest = -1e9f;
  for (int i = 0; i < 300; ++i) {
    frames(1);
    float rel = car->transform().position().y - p->transform().position().y;
    // While the deck moves steadily (the stand-in clip starts and stops at full speed).
    float y = p->transform().position().y;
    if (y > 1 && y < 3.5f) lowest = std::min(lowest, rel), highest = std::max(highest, rel);
  }
  EXPECT_TRUE(car->isActiveAndEnabled() && car->controlEnabled) << "the car keeps its controller";
  pf::Vec3 rode = car->transform().position() - p->transform().position();
  EXPECT_NEAR(p->transform().position().y, 4, 1e-4f);
  EXPECT_NEAR(rode.y, onDeck.y, 0.03f);
  EXPECT_LT(highest - lowest, 0.04f);
  EXPECT_LT(std::hypot(rode.x - onDeck.x, rode.z - onDeck.z), 0.1f);
  EXPECT_EQ(clips->played.size(), 1u) << "no new entry while riding";

  drive(pf::Key::Up, 120, 90);
  EXPECT_GT(car->transform().position().z, 14) << "drove off onto the upper floor";
  EXPECT_NEAR(car->transform().position().y, 4, 0.05f);
}

// Every entry of the car plays the ride again; other tags and leaving do nothing.
TEST_F(Mechanisms, ElevatorPlaysOnEveryEntryOfTheCar) {
  playerCar({0, 0, -20});
  FakeClips* clips = nullptr;
  pf::SceneObject* p = platform("Elevator", clips);
  auto* elevator = p->addBehaviour<Elivator>();
  elevator->animation = p;
  pf::SceneObject* other = engine.createObject("Other");
  other->setTag("Moveable Car");
  auto* oc = box(other, {1, 1, 1});
  auto* cc = box(&car->object(), {1, 1, 1}, true);
  elevator->onTriggerEnter(*oc);
  elevator->onTriggerEnter(*cc);
  elevator->onTriggerExit(*cc);
  elevator->onTriggerEnter(*cc);
  elevator->ElivatorDown();
  EXPECT_EQ(clips->played,
            (std::vector<std::string>{"Elivator Up", "Elivator Up", "Elivator Down"}));
}

// The lift's buttons, as rows: the authored start, what the car does, what is offered after.
TEST_F(Mechanisms, LiftOffersTheWayItCanGo) {
  playerCar({0, 0, -20});
  auto* cc = box(&car->object(), {1, 1, 1}, true);
  pf::SceneObject* o = engine.createObject("Lift");
  auto* clips = o->addBehaviour<FakeClips>();
  auto* lift = o->addBehaviour<VerticalLift>();
  lift->liftAnimation = o;
  lift->upAnimationClip = "Lift Up";
  lift->downAnimationClip = "Lift Down";
  lift->liftUpButton = button("Up");
  lift->liftDownButton = button("Down");
  using P = VerticalLift::LiftPosition;
  struct Row {
    const char* name;
    P start;
    std::string steps;  // e = enter, x = exit, u / d = tap up / down
    bool upShown, downShown;
    P end;
    std::vector<std::string> played;
  };
  const Row rows[] = {
      {"down: enter offers up", P::Down, "e", true, false, P::Down, {}},
      {"up: enter offers down", P::Up, "e", false, true, P::Up, {}},
      {"mid: enter offers both", P::Mid, "e", true, true, P::Mid, {}},
      {"mid: up, then down", P::Mid, "eud", false, false, P::Down, {"Lift Up", "Lift Down"}},
      {"mid: up leaves down offered", P::Mid, "eu", false, true, P::Up, {"Lift Up"}},
      {"down: up, no down until re-entry", P::Down, "eu", false, false, P::Up, {"Lift Up"}},
      {"down: up, leave, come back", P::Down, "euxe", false, true, P::Up, {"Lift Up"}},
      {"down: leave hides", P::Down, "ex", false, false, P::Down, {}},
      // Two listeners: the tap plays the ride twice and ends the same way.
      {"two car colliders", P::Down, "eeu", false, false, P::Up, {"Lift Up", "Lift Up"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    lift->liftPosition = r.start;
    lift->liftUpButton->object().setActive(false);
    lift->liftDownButton->object().setActive(false);
    lift->liftUpButton->onClick.removeAllListeners();
    lift->liftDownButton->onClick.removeAllListeners();
    clips->played.clear();
    for (char s : r.steps) {
      if (s == 'e') lift->onTriggerEnter(*cc);
      if (s == 'x') lift->onTriggerExit(*cc);
      pf::Button* b = s == 'u'   ? lift->liftUpButton.get()
                      : s == 'd' ? lift->liftDownButton.get()
                                 : nullptr;
      if (b && b->object().activeSelf()) b->click();
    }
    EXPECT_EQ(lift->liftUpButton->object().activeSelf(), r.upShown);
    EXPECT_EQ(lift->liftDownButton->object().activeSelf(), r.downShown);
    EXPECT_EQ(lift->liftPosition, r.end);
    EXPECT_EQ(clips->played, r.played);
  }
}

// The lift ride through physics: tap up, the deck rises 4 m in 5 s with the car on it, level.
TEST_F(Mechanisms, LiftRideKeepsTheCarOnTheDeck) {
  playerCar({0, 0, 0});
  FakeClips* clips = nullptr;
  pf::SceneObject* p = platform("Lift", clips);
  clips->clips["Lift Up"] = {{0, 4, 0}, 0, 5, {}};
  auto* lift = zone(p, {3, 2, 5})->objectPtr()->addBehaviour<VerticalLift>();
  lift->liftAnimation = p;
  lift->upAnimationClip = "Lift Up";
  lift->liftUpButton = button("Up");
  lift->liftDownButton = button("Down");
  frames(30);
  drive(pf::Key::Up, 100, 90);
  ASSERT_TRUE(lift->liftUpButton->object().activeSelf());
  pf::Vec3 before = car->transform().position() - p->transform().position();
  lift->liftUpButton->click();
  frames(330);
  pf::Vec3 after = car->transform().position() - p->transform().position();
  EXPECT_NEAR(p->transform().position().y, 4, 1e-4f);
  EXPECT_NEAR(after.y, before.y, 0.03f);
  EXPECT_LT(std::hypot(after.x - before.x, after.z - before.z), 0.1f);
  EXPECT_EQ(lift->liftPosition, VerticalLift::LiftPosition::Up);
}

// The turntable: entering switches the whole controller off, the car becomes a child of the disc
// and turns with it smoothly; the clip's end calls Stop and the car drives off the new way. A
// second entry makes it a child again and plays the turn again.
TEST_F(Mechanisms, TurntableTurnsTheCarAndGivesItBack) {
  playerCar({0, 0, 0});
  FakeClips* clips = nullptr;
  pf::SceneObject* disc = platform("Disc", clips);
  auto* turntable = disc->addBehaviour<RotatingDisc>();
  turntable->gameManager = gm;
  turntable->animation = disc;
  clips->clips["Disc Rotation"] = {{}, 180, 3, [turntable] { turntable->Stop(); }};
  // The trigger sits at the far end of the disc and turns with it.
  pf::BoxCollider* t = zone(disc, {2, 2, 1});
  t->object().transform().setLocalPosition({0, 1, 2.5f});
  t->object().addBehaviour<RotatingDiscCollider>()->rotatingDisc = turntable;
  frames(30);

  engine.input().queueKey(pf::Key::Up, true);
  for (int i = 0; i < 400 && car->isActiveAndEnabled(); ++i) frames(1);
  engine.input().queueKey(pf::Key::Up, false);
  ASSERT_FALSE(car->isActiveAndEnabled()) << "controller switched off on entry";
  EXPECT_EQ(car->object().parent(), disc);
  EXPECT_EQ(clips->played, std::vector<std::string>{"Disc Rotation"});
  // While turning, the car keeps its place on the disc frame by frame.
  pf::Vec3 local = car->transform().localPosition();
  float entered = yaw(car->object()), discAt = yaw(*disc);
  float worst = 0, lastYaw = yaw(car->object()), worstStep = 0;
  for (int i = 0; i < 180; ++i) {
    frames(1);
    worst = std::max(worst, pf::distance(car->transform().localPosition(), local));
    float y = yaw(car->object());
    worstStep = std::max(worstStep, std::fabs(pf::deltaAngle(lastYaw, y)));
    lastYaw = y;
  }
  EXPECT_LT(worst, 0.02f);
  EXPECT_LT(worstStep, 1.5f) << "turns a clip's step per frame, no jumps";
  frames(5);
  ASSERT_TRUE(car->isActiveAndEnabled()) << "Stop at the clip's end";
  EXPECT_NEAR(pf::deltaAngle(entered, yaw(car->object())), pf::deltaAngle(discAt, yaw(*disc)),
              0.5f);
  EXPECT_NEAR(std::fabs(pf::deltaAngle(0, yaw(*disc))), 180, 0.01f);
  EXPECT_NEAR(car->transform().position().y, 0, 0.05f);

  pf::Vec3 before = car->transform().position();
  drive(pf::Key::Up, 90, 60);
  EXPECT_LT(car->transform().position().z, before.z - 3) << "drives off the way it now faces";
  EXPECT_EQ(car->object().parent(), disc) << "never detached";

  turntable->Rotate();  // a second entry
  EXPECT_FALSE(car->isActiveAndEnabled());
  EXPECT_EQ(car->object().parent(), disc);
  EXPECT_EQ(clips->played.size(), 2u);
}

// The barrier: opens for the first vehicle body in front of it, ignores other tags, and closes on
// the first body's exit even while another body is still inside.
TEST_F(Mechanisms, BarrierOpensForBodiesAndClosesOnTheFirstExit) {
  pf::SceneObject* o = engine.createObject("Barrier");
  auto* clips = o->addBehaviour<FakeClips>();
  auto* barrier = o->addBehaviour<Barrier>();
  frames(1);
  auto body = [&](const char* name, const char* tag) {
    pf::SceneObject* b = engine.createObject(name);
    b->setTag(tag);
    return box(b, {1, 1, 1}, true);
  };
  auto* a = body("A", "Body Collider");
  auto* b = body("B", "Body Collider");
  auto* car = body("Car", "Car");
  barrier->onTriggerEnter(*car);
  EXPECT_FALSE(barrier->isOpen);
  barrier->onTriggerEnter(*a);
  barrier->onTriggerEnter(*b);
  EXPECT_TRUE(barrier->isOpen);
  barrier->onTriggerExit(*a);
  EXPECT_FALSE(barrier->isOpen);
  barrier->onTriggerExit(*b);
  barrier->onTriggerExit(*car);
  EXPECT_EQ(clips->played, (std::vector<std::string>{"Barrier Open", "Barrier Close"}));
}

// Through physics: a car drives at the barrier's trigger and through it; the arm opens as its body
// comes in front and closes once it has gone.
TEST_F(Mechanisms, BarrierLetsADrivingCarThrough) {
  playerCar({0, 0, 0});
  pf::SceneObject* o = engine.createObject("Barrier");
  o->transform().setPosition({0, 1, 12});
  box(o, {4, 2, 8}, true);
  auto* clips = o->addBehaviour<FakeClips>();
  auto* barrier = o->addBehaviour<Barrier>();
  frames(10);
  drive(pf::Key::Up, 130, 0);
  EXPECT_TRUE(barrier->isOpen);
  drive(pf::Key::Up, 120, 60);
  EXPECT_FALSE(barrier->isOpen);
  EXPECT_EQ(clips->played, (std::vector<std::string>{"Barrier Open", "Barrier Close"}));
}

}  // namespace
