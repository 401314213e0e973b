// Parking through the real game: the play scene from the shipped content, the real vehicle driven
// by the driving axes (throttle, brake, steer) through the physics step, and the shipped levels'
// bays, zones and task lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/setup.h"
#include "platform/engine/engine.h"
#include "platform/misc/log.h"
#include "platform/render/components.h"
#include "platform/store/prefs.h"
#include "platform/ui/controls.h"
#include "platform/vehicle/vehicle_controller.h"
#include "game/play/GameManager.h"
#include "game/play/Parking.h"
#include "game/play/ParkingProgressBar.h"
#include "game/play/Task.h"
#include "game/play/TaskManager.h"

namespace {

constexpr double kDt = 1.0 / 60;
// 101 waits of 0.03 s; each ends on the first 60 Hz frame after it, so two frames apiece.
constexpr int kFillFrames = 202;

struct Drive : ::testing::Test {
  pf::Engine engine{pf::EngineOptions{PC_SOURCE_DIR "/content", "", true}};
  GameManager* gm = nullptr;
  pf::SceneObject* car = nullptr;
  pf::VehicleController* vc = nullptr;
  std::string levelPath;

  void SetUp() override {
    pf::Log::setEcho(false);
    pf::Log::clear();
    pc::setupGame(engine);
  }
  void play(int level, int vehicle) {
    pf::Prefs::setInt("Level", level);
    pf::Prefs::setInt("Vehicle", vehicle);
    ASSERT_TRUE(engine.openScene("Game Play"));
    frames(2);
    // Level 1 waits on its help panel.
    if (pf::SceneObject* help = engine.find("/Canvas/Help/Panel"); help && help->activeInHierarchy())
      engine.scriptClick("/Canvas/Help/Panel/Card/Got It");
    gm = engine.findObjectOfType<GameManager>();
    ASSERT_TRUE(gm && gm->vehicle);
    car = gm->vehicle.get();
    vc = car->get<pf::VehicleController>();
    ASSERT_NE(vc, nullptr);
    levelPath = "/Levels/Level " + std::to_string(level) + "/Pieces/";
  }
  pf::SceneObject* piece(const std::string& name) { return engine.find(levelPath + name); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.step(kDt);
  }
  void pedals(float throttle, float brake, float steer) {
    engine.input().setAxis(pf::Axis::Throttle, throttle);
    engine.input().setAxis(pf::Axis::Brake, brake);
    engine.input().setAxis(pf::Axis::Steer, steer);
  }
  // Puts the car at rest `back` metres before a bay's entrance line-up, facing into it (or away
  // from it, to back in).
  void lineUp(pf::SceneObject* target, float back, bool facingAway) {
    pf::Quat r = target->transform().rotation();
    pf::Vec3 p = target->transform().position() - r.forward() * back;
    if (facingAway) r = r * pf::Quat::euler(0, 180, 0);
    pedals(0, 0, 0);
    vc->reset({{p.x, 0.6f, p.z}, r});
    frames(1);
  }
  // One frame of a plain driver: keeps to the line towards `target`, slows on the way in and holds
  // the brake once there (in reverse gear it backs straight towards it).
  void driveFrame(pf::Vec3 target, bool reverse = false) {
    pf::Quat q = car->transform().rotation();
    pf::Vec3 to = target - car->transform().position();
    to.y = 0;
    float along = pf::dot(to, q.forward()), side = pf::dot(to, q.right());
    float remaining = reverse ? -along : along;
    float v = std::abs(vc->forwardSpeed());
    float want = std::clamp(0.7f * remaining, 0.0f, 6.0f);
    float throttle = 0, brake = 0, steer = 0;
    if (remaining < 0.08f)
      brake = 1;
    else if (v < want)
      throttle = std::clamp(0.25f + (want - v) * 0.4f, 0.0f, 1.0f);
    else if (v > want + 0.2f)
      brake = std::clamp((v - want) * 0.6f, 0.0f, 1.0f);
    if (!reverse && remaining > 1) steer = std::clamp(2.0f * std::atan2(side, along), -1.0f, 1.0f);
    pedals(throttle, brake, steer);
    engine.step(kDt);
  }
};

// What the bay's outline draws in: every renderer under its painted lines has the colour's
// red, green and blue (the translucent floor keeps its own opacity).
void expectOutlineDrawnIn(Parking* parking, pf::Color c) {
  ASSERT_TRUE(parking->parkingImage);
  auto renderers = parking->parkingImage->getAllInChildren<pf::MeshRenderer>();
  ASSERT_GE(renderers.size(), 3u);
  for (pf::MeshRenderer* r : renderers) {
    EXPECT_EQ(r->color.r, c.r) << r->object().path();
    EXPECT_EQ(r->color.g, c.g) << r->object().path();
    EXPECT_EQ(r->color.b, c.b) << r->object().path();
    if (r->object().name() == "Area")
      EXPECT_LT(r->color.a, 0.5f);
    else
      EXPECT_EQ(r->color.a, 1.0f) << r->object().path();
  }
}

// Drives the hatchback of level 1 into the bay; returns the frame the bar appeared (-1: never).
int driveIntoBay(Drive& d, Parking* parking, pf::SceneObject* bar, int maxFrames, int* frame) {
  pf::Vec3 centre = parking->transform().position();
  for (; *frame < maxFrames; ++*frame) {
    d.driveFrame(centre);
    if (bar->activeSelf()) return *frame;
  }
  return -1;
}

TEST_F(Drive, DrivingIntoTheBayCompletesTheLevelAboutThreeSecondsLater) {
  play(1, 1);
  auto* parking = piece("Bay")->get<Parking>();
  pf::SceneObject* bar = piece("Bay/Progress Bar");
  ASSERT_TRUE(parking && bar);
  EXPECT_FALSE(bar->activeSelf());

  int f = 0;
  int parkedAt = driveIntoBay(*this, parking, bar, 1500, &f);
  ASSERT_GE(parkedAt, 0) << "the bar never appeared; car at z " << car->transform().position().z;
  EXPECT_TRUE(parking->frontTriger && parking->rearTriger);
  EXPECT_EQ(parking->parkingImageColor, Parking::green);
  expectOutlineDrawnIn(parking, Parking::green);
  int doneAt = -1;
  for (; f < parkedAt + 400 && doneAt < 0; ++f) {
    driveFrame(parking->transform().position());
    if (gm->levelComplete) doneAt = f;
  }
  ASSERT_GE(doneAt, 0);
  EXPECT_NEAR(doneAt - parkedAt, kFillFrames, 3);
  EXPECT_FALSE(bar->activeSelf());
  frames(2);
  EXPECT_TRUE(pf::Log::contains("Level ended: Complete"));
}

TEST_F(Drive, DrivingOnAfterTwoSecondsStopsTheFill) {
  play(1, 1);
  auto* parking = piece("Bay")->get<Parking>();
  pf::SceneObject* bar = piece("Bay/Progress Bar");
  int f = 0;
  int parkedAt = driveIntoBay(*this, parking, bar, 1500, &f);
  ASSERT_GE(parkedAt, 0);
  for (; f < parkedAt + 120; ++f) driveFrame(parking->transform().position());
  ASSERT_FALSE(gm->levelComplete);
  EXPECT_NEAR(bar->get<ParkingProgressBar>()->barValue, 61, 2);

  // Pull forward out of the head of the bay: the nose leaving empties the bar.
  pf::Vec3 ahead = parking->transform().position() + parking->transform().rotation().forward() * 5;
  int noseOutAt = -1;
  for (; f < parkedAt + 500; ++f) {
    driveFrame(ahead);
    if (noseOutAt < 0 && !parking->frontTriger) {
      noseOutAt = f;
      EXPECT_EQ(parking->parkingImageColor, Parking::yellow);
      expectOutlineDrawnIn(parking, Parking::yellow);
      EXPECT_FALSE(bar->activeSelf());
      EXPECT_EQ(bar->get<ParkingProgressBar>()->barValue, 0);
    }
  }
  ASSERT_GE(noseOutAt, 0) << "the nose never left the front sensor";
  EXPECT_FALSE(gm->levelComplete);
  EXPECT_FALSE(pf::Log::contains("Level ended"));
}

// Straight through a bay at speed, the way it parks (level 1 nose first, level 3 backing in over
// its wheel stop): both markers are in for a moment, which shows the bar, but the car does not stay,
// so the level never completes.
struct DriveThrough {
  int level;
  bool reverse;
  float kmh;
};
void PrintTo(const DriveThrough& d, std::ostream* os) {
  *os << "level " << d.level << (d.reverse ? " backing in" : " nose first") << " at " << d.kmh;
}
class ThroughTheBay : public Drive, public ::testing::WithParamInterface<DriveThrough> {};

TEST_P(ThroughTheBay, NeverCompletes) {
  const DriveThrough& c = GetParam();
  play(c.level, 1);
  pf::SceneObject* bay = piece("Bay");
  pf::SceneObject* bar = piece("Bay/Progress Bar");
  pf::Vec3 centre = bay->transform().position();
  pf::Vec3 fwd = bay->transform().rotation().forward();
  pf::Vec3 travel = c.reverse ? -fwd : fwd;
  // Facing the bay's head either way; the run-up is long enough to be at speed well before it.
  pf::Vec3 start = centre - travel * 9.0f;
  pedals(0, 0, 0);
  vc->reset({{start.x, 0.6f, start.z}, bay->transform().rotation()});
  vc->setGear(c.reverse ? pf::Gear::Reverse : pf::Gear::Forward);
  frames(20);
  vc->physics()->world().setLinearVelocity(vc->physics()->body(), travel * (c.kmh / 3.6f));
  bool barSeen = false;
  for (int f = 0; f < 480; ++f) {
    float past = pf::dot(car->transform().position() - centre, travel);
    float v = std::abs(vc->forwardSpeed()) * 3.6f;
    // Hold the speed until well past the bay, then stop hard.
    if (past < 6)
      pedals(v < c.kmh ? 1.0f : 0.0f, 0, 0);
    else
      pedals(0, 1, 0);
    engine.step(kDt);
    barSeen |= bar->activeSelf();
  }
  float past = pf::dot(car->transform().position() - centre, travel);
  EXPECT_GT(past, 3.0f) << "the car stayed in the bay";
  EXPECT_TRUE(barSeen) << "both markers were never in together";
  EXPECT_FALSE(bar->activeSelf());
  EXPECT_FALSE(gm->levelComplete);
  EXPECT_FALSE(pf::Log::contains("Level ended"));
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, ThroughTheBay,
    ::testing::Values(DriveThrough{1, false, 10}, DriveThrough{1, false, 25},
                      DriveThrough{1, false, 40}, DriveThrough{3, true, 10},
                      DriveThrough{3, true, 25}, DriveThrough{3, true, 40}),
    [](const ::testing::TestParamInfo<DriveThrough>& p) {
      return "Level" + std::to_string(p.param.level) + "At" + std::to_string(int(p.param.kmh));
    });

TEST_F(Drive, BackingInPutsTheTailInTheNoseSensorAndNeverParks) {
  play(1, 1);
  auto* parking = piece("Bay")->get<Parking>();
  pf::SceneObject* bar = piece("Bay/Progress Bar");
  lineUp(piece("Bay"), 9, true);
  vc->setGear(pf::Gear::Reverse);
  pf::Vec3 centre = parking->transform().position();
  bool rearSeen = false, frontSeen = false, barSeen = false;
  for (int f = 0; f < 1200; ++f) {
    driveFrame(centre, true);
    rearSeen |= parking->rearTriger;
    frontSeen |= parking->frontTriger;
    barSeen |= bar->activeSelf();
  }
  pf::Vec3 p = car->transform().position();
  ASSERT_NEAR(pf::dot(p - centre, parking->transform().rotation().forward()), 0, 0.5f)
      << "the car did not back in";
  // The tail marker passed through its own (rear) sensor on the way in; standing reversed, the
  // tail is in the front sensor and the nose in the rear one, which neither sensor counts.
  EXPECT_TRUE(rearSeen);
  EXPECT_FALSE(frontSeen);
  EXPECT_FALSE(parking->rearTriger);
  EXPECT_FALSE(barSeen);
  EXPECT_FALSE(gm->levelComplete);
  EXPECT_NE(parking->parkingImageColor, pf::Color::white());  // the contacts still recoloured it
}

// Levels 2 and 7 ask first for a drive onto Zone A, then for parking in the bay that appears.
class TaskChain : public Drive, public ::testing::WithParamInterface<int> {};

TEST_P(TaskChain, ZoneThenBay) {
  play(GetParam(), 2);
  pf::SceneObject* zone = piece("Zone A");
  pf::SceneObject* bayObj = piece("Bay");
  ASSERT_TRUE(zone && bayObj);
  auto* list = engine.findObjectOfType<TaskManager>();
  Task* zoneTask = zone->get<Task>();
  Task* bayTask = bayObj->get<Task>();
  ASSERT_TRUE(list && zoneTask && bayTask);
  auto* title = engine.find("/Canvas/Task Dialogue/Panel/Title")->get<pf::Text>();
  pf::SceneObject* panel = engine.find("/Canvas/Task Dialogue/Panel");
  ASSERT_TRUE(title && panel);
  EXPECT_TRUE(zone->activeInHierarchy());
  EXPECT_FALSE(bayObj->activeSelf());  // the bay is not there to park in yet
  EXPECT_EQ(title->text, zoneTask->taskName);
  ASSERT_EQ(list->taskList.size(), 2u);

  // Drive straight ahead from the spawn point, over the zone.
  pf::Vec3 through = zone->transform().position() + car->transform().rotation().forward() * 6;
  int f = 0;
  for (; f < 900 && zone->activeSelf(); ++f) driveFrame(through);
  ASSERT_FALSE(zone->activeSelf()) << "never reached the zone";
  EXPECT_TRUE(zoneTask->isComplete);
  EXPECT_TRUE(bayObj->activeSelf());
  ASSERT_EQ(list->taskList.size(), 1u);
  EXPECT_EQ(list->taskList.front().get(), bayTask);
  EXPECT_EQ(title->text, bayTask->taskName);
  EXPECT_FALSE(gm->levelComplete);
  // The pop-up for the bay shows a second after the hand-over.
  bool wasHidden = !panel->activeSelf();
  frames(58);
  bool shownEarly = panel->activeSelf();
  frames(4);
  if (wasHidden) {
    EXPECT_FALSE(shownEarly);
  }
  EXPECT_TRUE(panel->activeSelf());

  // Then into the bay that has appeared.
  auto* parking = bayObj->get<Parking>();
  pf::SceneObject* bar = piece("Bay/Progress Bar");
  lineUp(bayObj, 8, false);
  int g = 0;
  int parkedAt = driveIntoBay(*this, parking, bar, 1500, &g);
  ASSERT_GE(parkedAt, 0) << "never parked; car at " << car->transform().position().x << ", "
                         << car->transform().position().z;
  for (int i = 0; i < kFillFrames + 5 && !gm->levelComplete; ++i)
    driveFrame(parking->transform().position());
  EXPECT_TRUE(gm->levelComplete);
}

INSTANTIATE_TEST_SUITE_P(Levels, TaskChain, ::testing::Values(2, 7),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

// The elevator (level 14) and the turntable (level 17) start only for a car standing wholly on
// them: stopped with its tail still over the edge nothing moves; a few metres on, stopped in the
// painted box, the ride starts.
struct Mechanism {
  int level;
  const char* piece;  // the mechanism, and the part of it that moves
  const char* moving;
  float edge;  // how far along +Z from the piece's centre its near edge is
};
void PrintTo(const Mechanism& m, std::ostream* os) { *os << m.piece << " of level " << m.level; }
class OnlyWhollyOn : public Drive, public ::testing::WithParamInterface<Mechanism> {};

TEST_P(OnlyWhollyOn, StartsOnlyOnceTheCarStandsOnIt) {
  const Mechanism& m = GetParam();
  play(m.level, 1);
  pf::SceneObject* piece = this->piece(m.piece);
  pf::SceneObject* moving = this->piece(std::string(m.piece) + "/" + m.moving);
  ASSERT_TRUE(piece && moving);
  pf::Vec3 centre = piece->transform().position();
  ASSERT_TRUE(engine.find(levelPath + m.piece + "/" + m.moving + "/Stop Box")) << "no markings";
  auto still = [&] {
    return moving->transform().localPosition().y < 0.01f &&
           std::abs(pf::deltaAngle(0, moving->transform().localEulerAngles().y)) < 0.5f;
  };
  // Lined up 8 m short of the near edge, facing across the platform.
  pf::Vec3 start = centre + pf::Vec3{0, 0, m.edge - 8};
  pedals(0, 0, 0);
  vc->reset({{start.x, 0.6f, start.z}, {}});
  frames(30);
  // Stop with the car's middle over the edge: half of it on.
  pf::Vec3 half = centre + pf::Vec3{0, 0, m.edge};
  for (int f = 0; f < 600; ++f) driveFrame(half);
  ASSERT_LT(std::abs(vc->forwardSpeed()), 0.1f);
  ASSERT_NEAR(car->transform().position().z, half.z, 0.5f);
  EXPECT_TRUE(still()) << "started with the car half on";
  // On into the middle, and stop.
  bool started = false;
  for (int f = 0; f < 900 && !started; ++f) {
    driveFrame(centre);
    started = !still();
  }
  EXPECT_TRUE(started) << "the car stood in the middle and nothing moved; car at z "
                       << car->transform().position().z;
}

INSTANTIATE_TEST_SUITE_P(Levels, OnlyWhollyOn,
                         ::testing::Values(Mechanism{14, "Elevator", "Platform", -3.5f},
                                           Mechanism{17, "Turntable", "Disc", -3.5f}),
                         [](const auto& info) { return std::string(info.param.piece); });

// The lift starts up at the roof deck: a car driven on over its far end, flat out, stays up on the
// deck until the lift takes it down; down at the road the tallest car of the level drives out
// beneath the top landing's gate. Every level with a lift, checked on the first.
class LiftLanding : public Drive, public ::testing::WithParamInterface<int> {};

TEST_P(LiftLanding, IsLeftOnlyByRidingItDown) {
  play(15, GetParam());
  pf::SceneObject* lift = piece("Lift");
  ASSERT_TRUE(lift && piece("Lift/Top Gate"));
  float liftZ = lift->transform().position().z;
  frames(60);
  float lowest = 100;
  for (int f = 0; f < 60 * 8; ++f) {
    pedals(1, 0, 0);
    engine.step(kDt);
    if (car->transform().position().z > liftZ - 3.5f)
      lowest = std::min(lowest, car->transform().position().y);
  }
  EXPECT_GT(lowest, 3.5f) << "the car dropped off the raised lift";
  EXPECT_LT(car->transform().position().z, liftZ + 5) << "the car left the lift up high";
  // Back onto the middle of the deck, stopped, and down.
  for (int f = 0; f < 60 * 6; ++f) driveFrame({0, 0, liftZ}, true);
  for (int f = 0; f < 60 && std::abs(vc->forwardSpeed()) > 0.05f; ++f) driveFrame({0, 0, liftZ});
  ASSERT_TRUE(engine.scriptClick(levelPath + "Lift/Lift Controls/Lift Down"));
  pedals(0, 1, 0);
  frames(60 * 6);
  EXPECT_LT(car->transform().position().y, 1.0f);
  for (int f = 0; f < 60 * 6; ++f) driveFrame({0, 0, liftZ + 14});
  EXPECT_GT(car->transform().position().z, liftZ + 10) << "the gate held the car at the bottom";
}

INSTANTIATE_TEST_SUITE_P(Vehicles, LiftLanding, ::testing::Values(1, 5),
                         [](const auto& info) { return "Vehicle" + std::to_string(info.param); });

// The kerbs of a level are climbed at walking pace with a little throttle: level 1's kerb along
// x = 8, crossed square on.
TEST_F(Drive, KerbsAreClimbedAtWalkingPace) {
  play(1, 1);
  pedals(0, 0, 0);
  vc->reset({{4.5f, 0.6f, 2}, pf::Quat::euler(0, 90, 0)});
  frames(30);
  for (int f = 0; f < 60 * 10; ++f) {
    float v = std::abs(vc->forwardSpeed()) * 3.6f;
    pedals(std::clamp(0.3f + 0.2f * (5 - v), 0.0f, 1.0f), 0, 0);
    engine.step(kDt);
  }
  EXPECT_GT(car->transform().position().x, 8 + vc->tuning().wheelbase) << "stopped at the kerb";
}

}  // namespace
