// Parking bays: the two sensors, the outline colour and the progress bar that completes the level.
// The sensors' trigger hooks are driven with the markers' tags, as the physics step delivers them.
#include "game/play/Parking.h"
#include "fixture.h"
#include "platform/ui/controls.h"
#include "game/play/GameManager.h"
#include "game/play/ParkingCollider.h"
#include "game/play/ParkingProgressBar.h"
#include "game/play/ProgressBar.h"
#include "game/play/Task.h"
#include "game/ui/iBar.h"

namespace {

constexpr std::string_view kNose = ParkingCollider::frontTag;
constexpr std::string_view kTail = ParkingCollider::rearTag;
// 101 waits of 0.03 s; at 60 frames a second each wait ends on its second frame.
constexpr int kFillFrames = 202;

// One bay wired by hand. A sensor hook sets its flag on Parking, which shows the bar once both
// flags are set; the bar then counts up and sets levelComplete on the manager. Tests push markers
// in at one end and read the flag at the other.
struct Bay : playtest::World {
  GameManager* gm = nullptr;
  Parking* parking = nullptr;
  ParkingCollider* front = nullptr;
  ParkingCollider* rear = nullptr;
  ParkingProgressBar* bar = nullptr;
  pf::Image* fill = nullptr;

  void SetUp() override {
    World::SetUp();
    gm = obj("gameManager")->addBehaviour<GameManager>();
    gm->time = 1000;
    pf::SceneObject* bay = obj("Bay");
    parking = bay->addBehaviour<Parking>();
    bay->addBehaviour<Task>()->taskName = "Park here";
    parking->parkingImage = obj("Lines", bay);
    front = sensor(bay, "Front Sensor", ParkingCollider::ColliderType::front);
    rear = sensor(bay, "Rear Sensor", ParkingCollider::ColliderType::rear);

    // The bar starts hidden, so no fill runs before a vehicle is parked and its links are set
    // before it first turns active.
    pf::SceneObject* barObj = obj("Progress", bay, false);
    pf::SceneObject* fillObj = obj("Fill", barObj);
    fill = fillObj->addBehaviour<pf::Image>();
    // A new image is completely filled, so the empty bar has to be set here.
    fill->fillAmount = 0;
    auto* meter = barObj->addBehaviour<iBar>();
    meter->Bars = iBar::BarType::ImageFiller;
    meter->currentBar = fillObj;
    bar = barObj->addBehaviour<ParkingProgressBar>();
    bar->gameManager = gm;
    bar->progressBar = meter;
    parking->parkingProgressBar = bar;
    // One frame lets the start hooks run before a test drives the sensors.
    frames(1);
  }
  // Copies the parking pointer, so parking must be set before the sensors are made.
  ParkingCollider* sensor(pf::SceneObject* bay, const char* name,
                          ParkingCollider::ColliderType type) {
    auto* s = obj(name, bay)->addBehaviour<ParkingCollider>();
    s->colliderType = type;
    s->parking = parking;
    return s;
  }
  bool barShown() const { return bar->object().activeSelf(); }
  // Returns the frames stepped until the level completes, or -1. The default 600 is about three
  // times a full fill.
  int untilComplete(int maxFrames = 600) {
    return framesUntil([&] { return gm->levelComplete; }, maxFrames);
  }
};

TEST_F(Bay, NoseThenTailFillsForAboutThreeSecondsThenCompletes) {
  front->markerEntered(kNose);
  EXPECT_TRUE(parking->frontTriger);
  EXPECT_FALSE(barShown());
  rear->markerEntered(kTail);
  EXPECT_TRUE(barShown());
  EXPECT_FLOAT_EQ(fill->fillAmount, 0.01f);  // the first step runs at once
  EXPECT_EQ(bar->task->taskName, "Park here");
  EXPECT_EQ(parking->parkingImageColor, Parking::green);

  frames(100);
  // 100 frames end 50 waits, and the first step ran at once: 51 steps of 0.01. The tolerance
  // allows one step either way.
  EXPECT_NEAR(fill->fillAmount, 0.51f, 0.011f);
  int f = untilComplete();
  EXPECT_NEAR(100 + f, kFillFrames, 1);
  EXPECT_FALSE(barShown());
  EXPECT_FLOAT_EQ(bar->barValue, 0);  // the disable hook reset it
  EXPECT_FLOAT_EQ(fill->fillAmount, 0);
  // Filling the bar only sets a flag; the manager logs the ending on its next frame.
  frames(1);
  EXPECT_TRUE(pf::Log::contains("Level ended: Complete"));
}

// Either marker leaving stops the fill and empties the bar, whichever goes first; parking again
// fills from zero.
TEST_F(Bay, LeavingEitherSensorStopsAndEmptiesTheBar) {
  // The second pass reuses the bay, so the end of the loop must clear levelComplete and take both
  // markers out. With the flag left set, untilComplete would return after one frame.
  for (ParkingCollider* leaving : {front, rear}) {
    std::string_view tag = leaving == front ? kNose : kTail;
    SCOPED_TRACE(tag);
    rear->markerEntered(kTail);
    front->markerEntered(kNose);
    frames(120);
    ASSERT_TRUE(barShown());
    leaving->markerLeft(tag);
    EXPECT_EQ(parking->parkingImageColor, Parking::yellow);
    EXPECT_FALSE(barShown());
    EXPECT_FLOAT_EQ(bar->barValue, 0);
    EXPECT_FLOAT_EQ(fill->fillAmount, 0);
    // 300 frames are more than the 202 of a full fill, so a fill that had carried on would show up
    // here.
    EXPECT_EQ(untilComplete(300), -1);
    leaving->markerEntered(tag);  // back in: a full fill from zero
    // barValue counts steps. It is 1 right after the re-entry, not the 61 or so that the 120
    // frames had reached.
    EXPECT_FLOAT_EQ(bar->barValue, 1);
    EXPECT_NEAR(untilComplete(), kFillFrames, 1);
    gm->levelComplete = false;
    front->markerLeft(kNose);
    rear->markerLeft(kTail);
  }
}

// Any marker recolours the outline, but a flag is set only when the tag matches the sensor's own
// end, and only the flags start the bar.
TEST_F(Bay, WrongMarkersOnlyRecolour) {
  struct Case {
    const char* what;
    ParkingCollider* sensor;
    std::string_view tag;
  };
  const Case cases[] = {
      {"nose through the rear sensor", rear, kNose},
      {"tail in the front sensor (parked reversed)", front, kTail},
      {"the car body", front, "Car"},
      {"an untagged prop", rear, "Untagged"},
  };
  for (const Case& c : cases) {
    c.sensor->markerEntered(c.tag);
    EXPECT_EQ(parking->parkingImageColor, Parking::green) << c.what;
    EXPECT_FALSE(parking->frontTriger || parking->rearTriger) << c.what;
    c.sensor->markerLeft(c.tag);
    EXPECT_EQ(parking->parkingImageColor, Parking::yellow) << c.what;
  }
  // Reversed for good: both markers in the wrong sensors never start the bar.
  front->markerEntered(kTail);
  rear->markerEntered(kNose);
  EXPECT_EQ(untilComplete(300), -1);
  EXPECT_FALSE(barShown());
}

// A marker that slips out and back in restarts the count: one fill, from the start.
TEST_F(Bay, TailReenteringStartsAgainFromZero) {
  front->markerEntered(kNose);
  rear->markerEntered(kTail);
  frames(60);
  rear->markerLeft(kTail);
  rear->markerEntered(kTail);
  // Leaving must stop the old sequence. If it lived on beside the new one, two would be counting
  // on the same bar and it would fill too early.
  EXPECT_EQ(bar->runningSequences(), 1);
  EXPECT_NEAR(untilComplete(), kFillFrames, 1);
  EXPECT_EQ(bar->runningSequences(), 0);
}

TEST_F(Bay, PauseFreezesTheBarAndResumeGoesOn) {
  front->markerEntered(kNose);
  rear->markerEntered(kTail);
  frames(50);
  engine.setTimeScale(0);
  float held = bar->barValue;
  frames(300);
  EXPECT_FLOAT_EQ(bar->barValue, held);
  EXPECT_FALSE(gm->levelComplete);
  engine.setTimeScale(1);
  // The 300 paused frames are left out of the sum: 50 before the pause and the rest after it make
  // one ordinary fill.
  EXPECT_NEAR(50 + untilComplete(), kFillFrames, 1);
}

TEST_F(Bay, HidingTheBarResetsItAndANewParkFillsFromZero) {
  front->markerEntered(kNose);
  rear->markerEntered(kTail);
  frames(60);
  bar->object().setActive(false);
  EXPECT_FLOAT_EQ(bar->barValue, 0);
  EXPECT_FLOAT_EQ(fill->fillAmount, 0);
  frames(300);
  EXPECT_FALSE(gm->levelComplete);
  // Hiding the bar does not touch the sensor flags, and no marker event follows while the vehicle
  // stands still, so the check is run by hand to start a new fill.
  parking->CheckParking();  // both markers are still in
  EXPECT_FLOAT_EQ(bar->barValue, 1);
  EXPECT_NEAR(untilComplete(), kFillFrames, 1);
}

TEST_F(Bay, BayWithoutOutlineOrTaskStillWorks) {
  parking->parkingImage.reset();
  parking->object().removeBehaviour(parking->get<Task>());
  front->markerEntered(kNose);
  rear->markerEntered(kTail);
  // With no outline to paint, the colour stays at its initial white through both entries.
  EXPECT_EQ(parking->parkingImageColor, pf::Color::white());
  EXPECT_FALSE(bar->task);
  EXPECT_NEAR(untilComplete(), kFillFrames, 1);
}

using PlainBar = playtest::World;

TEST_F(PlainBar, HidesItselfAndCompletesNothing) {
  auto* gm = obj("gameManager")->addBehaviour<GameManager>();
  gm->time = 1000;
  pf::SceneObject* root = obj("Bar");
  pf::SceneObject* stripe = obj("Stripe", root);
  stripe->transform().setLocalScale({0, 0.5f, 1});
  auto* meter = root->addBehaviour<iBar>();
  meter->currentBar = stripe;
  auto* pb = root->addBehaviour<ProgressBar>();
  pb->bar = meter;
  pb->ShowProgress(nullptr);
  frames(100);
  EXPECT_NEAR(stripe->transform().localScale().x, 0.51f, 0.011f);
  EXPECT_FLOAT_EQ(stripe->transform().localScale().y, 0.5f);  // setValue keeps y
  EXPECT_FLOAT_EQ(meter->CurrentValue(), 0);
  // It fills at the same pace as the parking bar, then hides its own object and sets the stripe
  // back to 0, leaving the manager's flag alone.
  int f = framesUntil([&] { return !root->activeSelf(); }, 400);
  EXPECT_NEAR(100 + f, kFillFrames, 1);
  EXPECT_FLOAT_EQ(stripe->transform().localScale().x, 0);
  EXPECT_FALSE(gm->levelComplete);
}

}  // namespace
