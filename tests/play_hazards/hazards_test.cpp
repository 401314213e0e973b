// Checkpoints, finish line, game-over trigger, hurdles and the vehicle's hurdle hits. The physics
// contacts are stood in for by calling what the trigger-enter and collision hooks do with the other
// object, then stepping the frame loop so the controller's end check and the timed calls run.
#include "game/play/FinishLine.h"
#include "game/play/GameOverTriger.h"
#include "play_fixture.h"

using namespace play_test;
using Status = LevelManager::LevelStatus;

namespace {

struct CheckpointCase {
  const char* name;
  int gates, inactive;
  std::vector<int> drive;           // gate indices driven through, in order (repeats allowed)
  const char* tag;                  // tag of what drives through them
  std::vector<std::string> labels;  // label after the counter starts, then after each pass
  bool completes;
};

class CheckpointTable : public PlayFixture, public ::testing::WithParamInterface<CheckpointCase> {};

TEST_P(CheckpointTable, CountsLabelsAndCompletes) {
  const CheckpointCase& c = GetParam();
  build(c.gates, c.inactive);
  frames(1);  // start hooks: counter counts, gates find it
  pf::SceneObject driver("driver");
  driver.setTag(c.tag);
  std::vector<std::string> seen{checkText->text};
  // Every pass is handed to the gate, collected or not: a gate counts once by itself (a contact
  // can still arrive in the step that collects it). The physics run drives back through one.
  for (int i : c.drive) {
    gates[i]->touchedBy(driver);
    seen.push_back(checkText->text);
  }
  EXPECT_THAT(seen, ::testing::ElementsAreArray(c.labels));
  EXPECT_EQ(gm->levelComplete, c.completes);
  frames(1);
  EXPECT_EQ(status(), c.completes ? Status::Complete : Status::Playing);
  EXPECT_EQ(endings(), c.completes ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Checkpoints, CheckpointTable,
    ::testing::Values(
        CheckpointCase{"InOrder", 3, 0, {0, 1, 2}, "Car", {"0/3", "1/3", "2/3", "3/3"}, true},
        CheckpointCase{"OutOfOrder", 3, 0, {2, 0, 1}, "Car", {"0/3", "1/3", "2/3", "3/3"}, true},
        CheckpointCase{
            "TwiceCountsOnce", 3, 0, {1, 1, 0}, "Car", {"0/3", "1/3", "1/3", "2/3"}, false},
        CheckpointCase{"InactiveAtStartNotCounted",
                       4,
                       1,
                       {1, 2, 3},
                       "Car",
                       {"0/3", "1/3", "2/3", "3/3"},
                       true},
        CheckpointCase{"NoActiveGatesNeverCompletes", 2, 2, {}, "Car", {"0/0"}, false},
        CheckpointCase{"OtherTagsIgnored", 2, 0, {0, 1}, "Player", {"0/2", "0/2", "0/2"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayFixture, CollectRefusesACheckpointAlreadyCountedOrNone) {
  // Two "Car" colliders in one physics step, or a bound call, would hand the same gate over twice.
  build(2);
  frames(1);
  counter->Collect(gates[0]);
  counter->Collect(gates[0]);
  counter->Collect(nullptr);
  EXPECT_EQ(counter->collectedCheckPoint, 1);
  EXPECT_FALSE(gm->levelComplete);
}

TEST_F(PlayFixture, CheckpointWithoutCounterIgnoresContacts) {
  build(0, 0, false);
  pf::SceneObject* loose = engine.createObject("Loose Gate");
  auto* cp = loose->addBehaviour<CheckPoint>();
  frames(1);
  EXPECT_FALSE(cp->checkPointManager);
  pf::SceneObject driver("driver");
  driver.setTag("Car");
  cp->touchedBy(driver);
  EXPECT_TRUE(loose->activeSelf());
  EXPECT_EQ(checkText->text, "authored");  // no counter: the display leaves the label alone
}

TEST_F(PlayFixture, CounterWorksWithoutHudOrLabel) {
  build(1);
  hud->checkPointText.reset();
  frames(1);
  pf::SceneObject driver("driver");
  driver.setTag("Car");
  gates[0]->touchedBy(driver);
  EXPECT_TRUE(gm->levelComplete);
  gm->uiManager.reset();
  counter->UpdateUI();  // nothing to write to: the count stands and nothing else is touched
  EXPECT_EQ(counter->collectedCheckPoint, 1);
  EXPECT_EQ(checkText->text, "authored");
  frames(1);
  EXPECT_EQ(status(), Status::Complete);
}

TEST_F(PlayFixture, FinishLineByTagAndParent) {
  build(0, 0, false);
  frames(1);
  pf::SceneObject* lineObj = engine.createObject("Finish");
  auto* line = lineObj->addBehaviour<FinishLine>();
  line->gameManager = gm;

  pf::SceneObject stranger("stranger");
  stranger.setTag("Car");
  line->touchedBy(stranger);
  EXPECT_FALSE(gm->levelComplete);

  // A "Player" collider on a root object has no parent to hide; the finish still counts.
  pf::SceneObject* rootMarker = engine.createObject("Loose Marker");
  rootMarker->setTag("Player");
  line->touchedBy(*rootMarker);
  EXPECT_TRUE(gm->levelComplete);
  EXPECT_TRUE(rootMarker->activeSelf());

  line->touchedBy(*playerMarker);
  EXPECT_FALSE(car->activeSelf());  // the parent of the "Player" collider disappears
  frames(1);
  EXPECT_EQ(status(), Status::Complete);
}

TEST_F(PlayFixture, GameOverZoneFailsOnlyWhileTheLevelRuns) {
  build(0, 0, false);
  frames(1);
  auto* trig = car->addBehaviour<GameOverTriger>();
  trig->gameManager = gm;
  pf::SceneObject water("water"), road("road");
  water.setTag("GameOver");
  trig->touchedBy(road);
  frames(1);
  EXPECT_EQ(status(), Status::Playing);
  trig->touchedBy(water);
  frames(1);
  EXPECT_EQ(status(), Status::Fail);

  // After the end, a zone changes nothing visible.
  gm->levelComplete = true;
  trig->touchedBy(water);
  frames(2);
  EXPECT_EQ(status(), Status::Fail);
  EXPECT_EQ(endings(), 1);
}

TEST_F(PlayFixture, GameOverZoneEnteredAfterCompletionKeepsComplete) {
  build(1);
  frames(1);
  auto* trig = car->addBehaviour<GameOverTriger>();
  trig->gameManager = gm;
  pf::SceneObject driver("driver"), water("water");
  driver.setTag("Car");
  water.setTag("GameOver");
  gates[0]->touchedBy(driver);
  frames(1);
  trig->touchedBy(water);
  frames(1);
  EXPECT_EQ(status(), Status::Complete);
  EXPECT_EQ(endings(), 1);
}

TEST_F(PlayFixture, HurdleBlinksFromFirstContactOfAnythingAndNeverRestarts) {
  build(0, 0, false);
  pf::SceneObject* cone = engine.createObject("Cone");
  auto* h = cone->addBehaviour<Hurdle>();
  h->whiteMaterial = pf::Color{1, 1, 1, 1};
  h->redMaterial = pf::Color{1, 0, 0, 1};
  frames(1);
  pf::SceneObject ball("ball");
  h->onCollision(ball);
  auto isRed = [&] { return h->material().g == 0; };
  std::vector<bool> looks;
  frames(1);
  looks.push_back(isRed());  // red at once
  h->onCollision(ball);      // a second contact adds no second repetition
  seconds(0.7);
  looks.push_back(isRed());
  seconds(0.7);
  looks.push_back(isRed());
  seconds(0.7);
  looks.push_back(isRed());
  EXPECT_THAT(looks, ::testing::ElementsAre(true, false, true, false));
  EXPECT_TRUE(h->blink);
}

TEST_F(PlayFixture, HurdleHitsCostOneHealthPerImmunityWindow) {
  build(0, 0, false);
  frames(1);
  pf::SceneObject* cone = engine.createObject("Cone");
  cone->setTag("Hurdle");
  pf::SceneObject* wall = engine.createObject("Wall");
  EXPECT_EQ(level->playerCurrentHealth, 3);

  vehicle->onCollision(*wall);  // not a hurdle
  EXPECT_EQ(level->playerCurrentHealth, 3);
  EXPECT_FALSE(gm->pauseTime);

  vehicle->onCollision(*cone);  // t = 0: hit
  EXPECT_EQ(level->playerCurrentHealth, 2);
  EXPECT_TRUE(gm->pauseTime);
  EXPECT_EQ(orbit->target.get(), cone);
  seconds(1);
  vehicle->onCollision(*cone);  // t = 1: immune, but schedules a re-arm for t = 4
  EXPECT_EQ(level->playerCurrentHealth, 2);
  seconds(2.5);  // t = 3.5: re-armed by the first hit's call at t = 3
  pf::SceneObject* barrel = engine.createObject("Barrel");
  barrel->setTag("Hurdle");
  vehicle->onCollision(*barrel);
  EXPECT_EQ(level->playerCurrentHealth, 1);
  EXPECT_EQ(orbit->target.get(), barrel);  // the replay restarts on the new hurdle
}

class HurdleReplayEnd : public PlayFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(HurdleReplayEnd, FailsSevenSecondsAfterTheHitUnlessCompletedFirst) {
  const bool completeInside = GetParam();
  build(0, 0, false);
  frames(1);
  pf::SceneObject* cone = engine.createObject("Cone");
  cone->setTag("Hurdle");
  vehicle->onCollision(*cone);
  float frozen = gm->time;
  seconds(3);
  EXPECT_EQ(gm->time, frozen);  // the countdown stops after a hurdle hit
  if (completeInside) gm->levelComplete = true;
  seconds(3.9);
  EXPECT_EQ(status(), completeInside ? Status::Complete : Status::Playing);
  seconds(0.2);
  EXPECT_EQ(status(), completeInside ? Status::Complete : Status::Fail);
  EXPECT_EQ(endings(), 1);
}
INSTANTIATE_TEST_SUITE_P(Hurdle, HurdleReplayEnd, ::testing::Bool(), [](const auto& info) {
  return info.param ? "CompletedInside" : "LeftAlone";
});

}  // namespace
