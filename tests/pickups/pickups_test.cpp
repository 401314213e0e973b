// Pickups and slow motion: coins through real trigger volumes, the time scale's recovery over
// frames, the physics step after a slow motion, and the level pieces that build them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "game/economy/EconomyManager.h"
#include "game/play/GameManager.h"
#include "game/vehicles/PowerUps.h"
#include "game/vehicles/ShowMotion.h"
#include "game/vehicles/TimeManager.h"
#include "platform/audio/sound.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_loader.h"
#include "platform/misc/log.h"
#include "platform/physics/physics_components.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The tests on this fixture drive a headless-style run by hand: they place objects, advance the
// engine a counted number of frames and then read state back. Time moves only through step(), so a
// duration is a frame count, 60 frames being one second of real time at the default dt. The log is
// static and outlives a test, which is why SetUp clears it each time.
struct Pickups : ::testing::Test {
  pf::Engine engine{pf::EngineOptions{"", "", true}};
  void SetUp() override {
    pf::Log::setEcho(false);
    pf::Log::clear();
  }
  void frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) engine.step(dt);
  }
};

// The scale after each phase of a run; rows are the recovery's cases.
TEST_F(Pickups, TimeScaleRecoversOverRealTime) {
  // One action and the scale expected right after it. Only Frames reads n; the other actions
  // happen once whatever n says.
  struct Step {
    enum { Slow, Frames, BigFrame, Pause } what;
    int n = 0;
    float expect;  // the time scale afterwards
  };
  struct Row {
    const char* name;
    float length;
    std::vector<Step> steps;
  };
  const Row rows[] = {
      {"normal: 0.05 + 0.5 s / 2 s, then capped at 1",
       2,
       {{Step::Slow, 0, 0.05f}, {Step::Frames, 30, 0.30f}, {Step::Frames, 120, 1}}},
      {"a 0.5 s frame raises it by 0.25", 2, {{Step::Slow, 0, 0.05f}, {Step::BigFrame, 1, 0.30f}}},
      {"entry while recovering drops it again",
       2,
       {{Step::Slow, 0, 0.05f},
        {Step::Frames, 60, 0.55f},
        {Step::Slow, 0, 0.05f},
        {Step::Frames, 30, 0.30f}}},
      {"paused: stays paused",
       2,
       {{Step::Slow, 0, 0.05f}, {Step::Pause, 0, 0}, {Step::Frames, 240, 0}}},
      {"zero length: back at once", 0, {{Step::Slow, 0, 0.05f}, {Step::Frames, 1, 1}}},
      {"negative length: back at once", -1, {{Step::Slow, 0, 0.05f}, {Step::Frames, 1, 1}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Each row gets its own engine, so a scale left slowed or paused by one row can't leak into
    // the next. The fixture's engine takes no part in this test.
    pf::Engine e{pf::EngineOptions{"", "", true}};
    GameManager* gm = e.createObject("GameManager")->addBehaviour<GameManager>();
    auto* tm = e.createObject("Time Manager")->addBehaviour<TimeManager>();
    tm->SlowDownLength = r.length;
    e.step(1.0 / 60);
    for (const Step& s : r.steps) {
      switch (s.what) {
        case Step::Slow:
          tm->DoSlowMotion();
          break;
        case Step::Frames:
          for (int i = 0; i < s.n; ++i) e.step(1.0 / 60);
          break;
        case Step::BigFrame:
          e.step(0.5);
          break;
        case Step::Pause:
          // The 240 frames that follow a pause are 4 s of real time, while climbing from 0.05 to 1
          // at 0.5 per second takes 1.9 s. A recovery that ignored the pause would therefore show
          // up as a scale of 1 instead of 0.
          gm->Pause();
          break;
      }
      EXPECT_NEAR(e.timeScale(), s.expect, 1e-4);
      EXPECT_FALSE(std::isnan(e.timeScale()));
    }
  }
}

// Steps the physics world took, as the world was handed them.
struct StepRecorder : pf::EngineSystem {
  std::vector<float> steps;
  void fixedStep(pf::Engine&, float dt) override { steps.push_back(dt); }
};

TEST_F(Pickups, PhysicsStepIsBackToNormalAfterASlowMotion) {
  pf::installPhysics(engine);
  // The engine takes ownership of the recorder; rec is a plain pointer that is valid only while
  // the engine keeps the system.
  auto* rec = engine.addSystem(std::make_unique<StepRecorder>());
  // A falling box: the world keeps simulating it through the whole run.
  pf::SceneObject* box = engine.createObject("Box");
  box->transform().setPosition({0, 100, 0});
  box->addBehaviour<pf::BoxCollider>()->size = {1, 1, 1};
  box->addBehaviour<pf::RigidBody>()->mass = 1;
  auto* tm = engine.createObject("Time Manager")->addBehaviour<TimeManager>();
  frames(2);
  const float normal = engine.fixedDeltaTime();
  tm->DoSlowMotion();
  // Drops the steps of the two warm-up frames, so that front() below is the first step taken after
  // the slowdown. The ASSERT must come before front(), which is undefined on an empty vector.
  rec->steps.clear();
  frames(1);
  ASSERT_FALSE(rec->steps.empty());
  EXPECT_NEAR(rec->steps.front(), 0.05f * normal, 1e-6);  // slowed physics takes small steps
  // 150 frames are 2.5 s of real time. The recovery length is left at its default here, so the
  // ASSERT confirms that the scale really is back before normal steps are counted.
  frames(150);
  ASSERT_NEAR(engine.timeScale(), 1, 1e-6);
  rec->steps.clear();
  frames(60);
  // Rounding absorbs the float error in 1 / normal: a step of 0.02 s, for example, must give
  // exactly 50 steps.
  EXPECT_EQ(rec->steps.size(), size_t(std::lround(1.0 / normal)));  // a second of normal steps
  for (float s : rec->steps) EXPECT_FLOAT_EQ(s, normal);
  EXPECT_LT(box->transform().position().y, 100 - 4);  // and the world moved with them
  // Leaving the scene in the middle of a slow motion leaves normal steps behind.
  tm->DoSlowMotion();
  engine.setTimeScale(1);  // what the play controller's restart and home do
  // No frame runs between the slowdown and the destruction, so the time manager gets no later
  // update in which to put the step right. The normal step has to come back without one.
  engine.destroy(&tm->object());
  frames(1);
  EXPECT_FLOAT_EQ(engine.fixedDeltaTime(), normal);
}

// A box standing in for the car slides through three coins, a fuel can and a coin for someone
// else; two of its colliders carry the collector's tag, and each coin still counts once.
TEST_F(Pickups, EachCoinCountsOnceAndOnlyForItsCollector) {
  pf::installPhysics(engine);
  EconomyManager* wallet = engine.createObject("Economy")->addBehaviour<EconomyManager>();
  pf::SceneObject* ground = engine.createObject("Ground");
  // The ground's top is at -0.5 + 0.5 = 0 and the car's underside at 0.5 - 0.5 = 0, so the car
  // starts resting on it. Along z the ground runs from -10 to 50, longer than the whole slide.
  ground->transform().setPosition({0, -0.5f, 20});
  ground->addBehaviour<pf::BoxCollider>()->size = {20, 1, 60};
  pf::SceneObject* car = engine.createObject("Car");
  car->setTag("Car");
  car->transform().setPosition({0, 0.5f, -4});
  car->addBehaviour<pf::BoxCollider>()->size = {1.8f, 1, 4};
  pf::SceneObject* roof = car->createChild("Roof");
  roof->setTag("Car");
  // The roof trigger spans 0.95 to 1.25 m in height and the pickups 0 to 1.8 m, so the body and
  // the roof both enter every pickup. That overlap is what would count a coin twice.
  roof->transform().setLocalPosition({0, 0.6f, 0});
  auto* roofBox = roof->addBehaviour<pf::BoxCollider>();
  roofBox->size = {1.6f, 0.3f, 3.5f};
  roofBox->isTrigger = true;
  auto* body = car->addBehaviour<pf::RigidBody>();
  body->mass = 1000;
  // Without friction the car keeps its 10 m/s, with nothing driving it, until it is past the last
  // pickup.
  body->friction = 0;
  pf::SceneObject* sound = engine.createObject("Coin Sound");
  sound->addBehaviour<pf::SoundSource>()->clip = "coin";
  std::vector<PowerUps*> coins;
  // Adds a pickup to coins in call order, and the checks below rely on that order: 0 to 2 are
  // coins, 3 is the fuel can and 4 is the coin tagged for the bus.
  auto pickup = [&](float z, PowerUps::PowerUp kind, const char* tag) {
    pf::SceneObject* o = engine.createObject("Pickup");
    o->transform().setPosition({0, 0.9f, z});
    auto* c = o->addBehaviour<pf::BoxCollider>();
    c->size = {1.2f, 1.8f, 1.2f};
    c->isTrigger = true;
    auto* p = o->addBehaviour<PowerUps>();
    p->bonus = kind;
    p->tagName = tag;
    p->CoinSound = sound->get<pf::SoundSource>();
    coins.push_back(p);
  };
  for (float z : {4.0f, 8.0f, 12.0f}) pickup(z, PowerUps::PowerUp::coin, "Car");
  pickup(16, PowerUps::PowerUp::fuel, "Car");
  pickup(20, PowerUps::PowerUp::coin, "Bus");
  frames(1);
  body->setVelocity({0, 0, 10});
  frames(180);
  // 180 frames at 10 m/s carry the car from -4 to about 26. Beyond 24 its rear, 2 m back, has
  // cleared the last pickup, which ends at 20.6, so an untouched pickup can't be explained by a
  // car that stopped short.
  ASSERT_GT(car->transform().position().z, 24);
  // The fuel can is taken too but adds no point, hence 3 and not 4.
  EXPECT_EQ(wallet->TempPoints, 3);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(coins[i]->object().activeSelf()) << i;
  EXPECT_TRUE(coins[4]->object().activeSelf());  // not this car's
  EXPECT_EQ(wallet->Points, 0);                  // the level's points, not the balance
}

// ------------------------------------------------------------------------------------- pieces
struct PieceFiles : Pickups {
  // The folder carries the running test's name, so tests of this fixture don't write into each
  // other's files.
  fs::path dir = fs::temp_directory_path() /
                 ("pc-pickups-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  void SetUp() override {
    Pickups::SetUp();
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::vector<std::string> validate(const json& objects) {
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before validation reads it. The file stays until TearDown, and the test can open it as a
    // scene afterwards.
    std::ofstream(dir / "t.json") << json{{"objects", objects}}.dump(1);
    return pf::validateSceneFile("T", "t.json", dir.string());
  }
  // Expands one piece without a scene file and returns its first error, or an empty string if
  // there is none. finish() has to run before the errors are read, as the reader may still add to
  // them there.
  static std::string expandError(const std::string& kind, json params) {
    params["template"] = "piece:" + kind;
    std::vector<std::string> errs;
    pf::PieceReader r(params, "t.json", "", errs);
    pf::SceneTemplates::run("piece:" + kind, r, "");
    r.finish();
    return errs.empty() ? "" : errs[0];
  }
};

json piece(const std::string& kind, json params) {
  params["template"] = "piece:" + kind;
  return params;
}

TEST_F(PieceFiles, CoinRowsArcsRampsSpinnersAndCamerasLoad) {
  json objects = {
      {{"name", "GameManager"}, {"components", {{{"type", "GameManager"}}}}},
      piece("coins",
            {{"name", "Row"}, {"points", {{0, 0, 0}, {0, 0, 6}, {6, 0, 6}}}, {"spacing", 3}}),
      piece("coins", {{"name", "Arc"}, {"center", {0, 0, 0}}, {"radius", 5}, {"count", 4}}),
      piece("pickup", {{"bonus", "repair"}, {"position", {3, 0, 3}}}),
      piece("slowMotionRamp", {{"position", {0, 0, 20}}}),
      piece("spinner", {{"position", {5, 3, 5}}, {"axes", "xy"}}),
      piece("followCamera", {{"distance", 7}})};
  ASSERT_THAT(validate(objects), ::testing::IsEmpty());
  // This second engine is given the temporary folder, which is where the registered scene's t.json
  // is found.
  pf::Engine e{pf::EngineOptions{dir.string(), "", true}};
  e.registerScene("T", {"t.json", {}});
  ASSERT_TRUE(e.openScene("T"));
  // 12 m of path at 3 m: coins at 0, 3, 6, 9 and 12 m, the corner included.
  EXPECT_EQ(e.find("/Row")->getAllInChildren<PowerUps>().size(), 5u);
  EXPECT_EQ(e.find("/Arc")->getAllInChildren<PowerUps>().size(), 4u);
  // Coins are numbered from 1, so Coin 3 lies 6 m along the path, exactly on the corner at (0, 0,
  // 6).
  pf::Vec3 corner = e.find("/Row/Coin 3")->transform().position();
  EXPECT_NEAR(corner.x, 0, 1e-4);
  EXPECT_NEAR(corner.z, 6, 1e-4);
  auto* first = e.find("/Row/Coin 1")->get<PowerUps>();
  // The row names no collector, so this is the piece's default tag.
  EXPECT_EQ(first->tagName, "Car");
  EXPECT_EQ(first->CoinSound.get(), e.find("/Row/Coin Sound")->get<pf::SoundSource>());
  EXPECT_EQ(e.find("/Pickup")->get<PowerUps>()->bonus, PowerUps::PowerUp::repair);
  auto* zone = e.find("/Slow Motion Ramp/Slow Motion Zone")->get<ShowMotion>();
  ASSERT_TRUE(zone);
  EXPECT_EQ(zone->timeManager.get(), e.find("/Slow Motion Ramp/Time Manager")->get<TimeManager>());
  EXPECT_FALSE(e.find("/Chase Camera")->activeSelf());

  // A coin taken lights its sparkle, which removes itself half a second later.
  pf::SceneObject* car = e.createObject("Car");
  car->setTag("Car");
  // Collected by a direct call, since no physics is installed in this engine to raise a trigger.
  first->collectedBy(*car);
  pf::SceneObject* sparkle = e.find("/Row/Coin 1 Sparkle");
  ASSERT_TRUE(sparkle);
  EXPECT_EQ(first->sparkle.get(), sparkle);
  EXPECT_TRUE(sparkle->activeSelf());
  EXPECT_FALSE(e.find("/Row/Coin 2 Sparkle")->activeSelf());
  // 40 frames are about 0.67 s, enough to outlast the half second. The second coin's sparkle must
  // survive, because it was never lit.
  for (int i = 0; i < 40; ++i) e.step(1.0 / 60);
  EXPECT_FALSE(e.find("/Row/Coin 1 Sparkle"));
  EXPECT_TRUE(e.find("/Row/Coin 2 Sparkle"));

  // Each bad piece below must produce an error that names the offending parameter, so that a
  // level's author can find it.
  EXPECT_THAT(expandError("coins", {}), ::testing::HasSubstr("\"points\""));
  EXPECT_THAT(expandError("coins", {{"points", {{0, 0, 0}}}}),
              ::testing::HasSubstr("/points: needs at least 2"));
  EXPECT_THAT(expandError("coins", {{"points", {{0, 0, 0}, {1, 0, 0}}}, {"spacing", 0}}),
              ::testing::HasSubstr("spacing"));
  EXPECT_THAT(expandError("coins", {{"center", {0, 0, 0}}, {"count", 0}}),
              ::testing::HasSubstr("count"));
  EXPECT_THAT(expandError("pickup", {{"bonus", "nitro"}}), ::testing::HasSubstr("bonus"));
  EXPECT_THAT(expandError("slowMotionRamp", {{"size", {4, 2, 1}}}), ::testing::HasSubstr("size"));
  EXPECT_THAT(expandError("slowMotionRamp", {{"slowDownLength", -1}}),
              ::testing::HasSubstr("slowDownLength"));
  EXPECT_THAT(expandError("spinner", {{"axes", "w"}}), ::testing::HasSubstr("axes"));
  // The key is misspelt on purpose: an unknown parameter must be reported, not silently ignored in
  // favour of the default.
  EXPECT_THAT(expandError("followCamera", {{"heigth", 2}}), ::testing::HasSubstr("heigth"));
}

}  // namespace
