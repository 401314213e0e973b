// The camera director's three views and their timed calls, and the heads-up display's text.
#include "play_fixture.h"

using namespace play_test;
using Status = LevelManager::LevelStatus;

namespace {

struct View {
  bool vehicleCam, orbitCam, drag, skipPanel;
};

View view(PlayFixture& f) {
  return {f.vehicleCam->activeSelf(), f.orbit->object().activeSelf(), f.dragControl->activeSelf(),
          f.skip->dialogue->activeSelf()};
}

void expectGameView(PlayFixture& f) {
  View v = view(f);
  EXPECT_TRUE(v.vehicleCam);
  EXPECT_FALSE(v.orbitCam);
  EXPECT_TRUE(v.drag);
  EXPECT_FALSE(v.skipPanel);
}

TEST_F(PlayFixture, PlayStartsInTheGameView) {
  build(0, 0, false);
  frames(1);
  expectGameView(*this);
  EXPECT_EQ(orbit->target.get(), level->levelCameraTarget.get());
}

TEST_F(PlayFixture, OverviewShowsTheLevelAndReturnsAfterTwentySeconds) {
  build(0, 0, false);
  frames(1);
  cams->ShowGameLevel();
  View v = view(*this);
  EXPECT_FALSE(v.vehicleCam);
  EXPECT_TRUE(v.orbitCam);
  EXPECT_FALSE(v.drag);
  EXPECT_TRUE(v.skipPanel);
  EXPECT_EQ(orbit->target.get(), level->levelCameraTarget.get());
  seconds(19.9);
  EXPECT_TRUE(orbit->object().activeSelf());
  seconds(0.2);
  expectGameView(*this);
}

TEST_F(PlayFixture, EachOverviewAddsASkipAndTheGameViewRemovesThemAll) {
  build(0, 0, false);
  frames(1);
  cams->ShowGameLevel();
  cams->ShowGameLevel();
  EXPECT_EQ(skipButton->onClick.listenerCount(), 2u);
  skipButton->click();  // both copies run; each shows the game view
  expectGameView(*this);
  EXPECT_EQ(skipButton->onClick.listenerCount(), 0u);
  // The overviews' pending returns still run later, harmlessly.
  seconds(20.1);
  expectGameView(*this);
}

TEST_F(PlayFixture, HurdleReplayCirclesTheHurdleAndPausePostponesTheFailure) {
  build(0, 0, false);
  frames(1);
  pf::SceneObject* cone = engine.createObject("Cone");
  cone->transform().setPosition({4, 0, 10});
  gm->hitDamage(1, cone);
  frames(1);
  EXPECT_EQ(orbit->target.get(), cone);
  EXPECT_FLOAT_EQ(orbit->distance, 5);
  // It circles the crash, the point between the hurdle and the car, from 5 m or as far as it
  // takes to have both in view.
  EXPECT_EQ(orbit->alsoFrame.get(), gm->vehicle.get());
  pf::Vec3 crash = (cone->transform().position() + gm->vehicle->transform().position()) * 0.5f;
  EXPECT_GE((orbit->transform().position() - crash).length(), 5 - 1e-3);
  EXPECT_FALSE(vehicleCam->activeSelf());
  EXPECT_FALSE(dragControl->activeSelf());

  seconds(3);
  engine.setTimeScale(0);  // paused for 10 s of real time
  seconds(10);
  EXPECT_FALSE(gm->gameOver);
  engine.setTimeScale(1);
  seconds(3.9);
  EXPECT_FALSE(gm->gameOver);
  seconds(0.2);
  EXPECT_TRUE(gm->gameOver);
  frames(1);
  EXPECT_EQ(status(), Status::Fail);
  EXPECT_TRUE(orbit->object().activeSelf());  // the replay stays behind the results

  // The replay's distance carries into a later overview, which circles the level's target alone.
  cams->ShowGameLevel();
  EXPECT_FLOAT_EQ(orbit->distance, 5);
  EXPECT_FALSE(orbit->alsoFrame);
}

TEST_F(PlayFixture, SecondHurdleHitDoesNotPostponeTheFirstFailure) {
  build(0, 0, false);
  frames(1);
  pf::SceneObject* a = engine.createObject("A");
  pf::SceneObject* b = engine.createObject("B");
  gm->hitDamage(1, a);
  seconds(5);
  gm->hitDamage(1, b);
  EXPECT_EQ(orbit->target.get(), b);
  seconds(2.1);
  EXPECT_TRUE(gm->gameOver);
}

TEST_F(PlayFixture, OrbitCameraTurnsWithADrag) {
  build(0, 0, false);
  frames(1);  // the game view switches the orbit camera off; show it as an overview would
  orbit->autoTurnSpeed = 0;
  orbit->object().setActive(true);
  frames(1);
  float before = orbit->yaw;
  engine.input().queuePointer({pf::PointerKind::Down, 0, {100, 100}});
  frames(1);
  engine.input().queuePointer({pf::PointerKind::Move, 0, {300, 100}});
  engine.input().queuePointer({pf::PointerKind::Up, 0, {300, 100}});
  frames(1);
  EXPECT_NEAR(orbit->yaw - before, 200 * orbit->dragSpeed, 1e-3);
}

struct TimeCase {
  float seconds;
  const char* shown;
};

TEST(HudTime, FormatsMinutesAndTwoDigitSeconds) {
  const TimeCase cases[] = {{125.7f, "2:05"}, {65, "1:05"},    {64.2f, "1:04"}, {59.9f, "0:59"},
                            {89.98f, "1:29"}, {60, "1:00"},    {9.5f, "0:09"},  {0, "0:00"},
                            {-0.3f, "0:00"},  {-0.99f, "0:00"}, {3600, "60:00"}};
  for (const TimeCase& c : cases) EXPECT_EQ(UiManager::formatTime(c.seconds), c.shown) << c.seconds;
}

TEST_F(PlayFixture, HudShowsHealthCheckpointsAndKeepsRedrawingWhilePaused) {
  build(5);
  frames(1);
  pf::SceneObject driver("driver");
  driver.setTag("Car");
  gates[3]->touchedBy(driver);
  gates[0]->touchedBy(driver);
  level->playerCurrentHealth = 0;
  checkText->text = "stale";
  frames(1);
  EXPECT_EQ(healthText->text, "0/3");
  EXPECT_EQ(checkText->text, "2/5");

  gm->Pause();
  std::string shownTime = timeText->text;
  gm->time = 42;
  frames(1);  // frame hooks and the late frame hook go on at time scale 0
  EXPECT_EQ(timeText->text, "0:42");
  EXPECT_NE(shownTime, timeText->text);
}

TEST_F(PlayFixture, HudTimeIsTheEndOfFrameValue) {
  // The countdown runs in a frame hook; the display must show the value after it, even when the
  // display's object comes first in the scene.
  build(0, 0, false, 61.5f);
  frames(60);
  EXPECT_EQ(timeText->text, UiManager::formatTime(gm->time));
  EXPECT_EQ(timeText->text, "1:00");
}

TEST_F(PlayFixture, ResetButtonRunsResetCarAndAuthoredCalls) {
  build(0, 0, false);
  pf::SceneObject* btnObj = engine.createObject("Reset");
  auto* btn = btnObj->addBehaviour<pf::Button>();
  int authored = 0;
  btn->onClick.addListener([&] { ++authored; });
  hud->resetButton = btn;
  // The display's start hook wires the button; it has not started yet in this fixture.
  frames(1);
  EXPECT_EQ(btn->onClick.listenerCount(), 2u);
  btn->click();
  EXPECT_EQ(authored, 1);
}

}  // namespace
