// Level 1 parked with nothing but pointer events on the on-screen controls: one finger on the
// gas pedal, then on the brake, another turning the wheel, as a phone player would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "app/runner.h"
#include "game/setup.h"
#include "platform/engine/engine.h"
#include "platform/misc/log.h"
#include "platform/store/prefs.h"
#include "platform/ui/controls.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_input.h"
#include "game/play/GameManager.h"

using namespace pf;

namespace {

TEST(PointerDrive, SteeringSchemeParksLevelOneWithoutKeys) {
  Engine engine{EngineOptions{PC_SOURCE_DIR "/content", "", true}};
  Log::setEcho(false);
  Log::clear();
  pc::setupGame(engine);
  engine.input().setWindowSize(1280, 720);
  Prefs::deleteAll();
  Prefs::setInt("Level", 1);
  Prefs::setInt("Vehicle", 1);
  Prefs::setString("Controls", "Steering");
  ASSERT_TRUE(engine.openScene("Game Play"));
  engine.step(1.0 / 60);
  // The first level opens its help panel, which takes every press until it is closed.
  ASSERT_TRUE(engine.scriptClick("/Canvas/Help/Panel/Card/Got It"));
  engine.step(1.0 / 60);
  const std::string group = "/Canvas/HUD/Driving Controls/Steering Controls/";
  auto where = [&](const std::string& name) {
    SceneObject* o = engine.find(group + name);
    EXPECT_NE(o, nullptr) << name;
    return o ? o->get<RectTransform>()->screenPosition() : Vec2{};
  };
  Vec2 gas = where("Race"), brake = where("Brake"), wheel = where("Wheel");
  using nlohmann::json;
  auto pointer = [](double at, const char* kind, int id, Vec2 p) {
    return json{{"at", at}, {"pointer", kind}, {"id", id}, {"x", p.x}, {"y", p.y}};
  };
  json events = json::array();
  // Finger 2 takes the wheel at its top and turns it a little right and back while rolling off.
  Vec2 top{wheel.x, wheel.y + 90};
  events.push_back(pointer(0.5, "down", 2, top));
  events.push_back(pointer(0.5, "down", 1, gas));
  const double kGasUntil = 4.25;  // brake about 10 m before the bay
  for (int i = 1; i <= 6; ++i)   // 6 small steps clockwise, then back
    events.push_back(pointer(0.6 + 0.03 * i, "move", 2, {top.x + 3.0f * i, top.y}));
  for (int i = 5; i >= 0; --i)
    events.push_back(pointer(1.0 + 0.03 * (5 - i), "move", 2, {top.x + 3.0f * i, top.y}));
  events.push_back(pointer(1.3, "up", 2, top));
  events.push_back(pointer(kGasUntil, "up", 1, gas));
  events.push_back(pointer(kGasUntil, "down", 3, brake));
  events.push_back(pointer(kGasUntil + 1.5, "up", 3, brake));
  json script = {{"frames", 60 * 20}, {"stopOnLog", "Level ended"}, {"events", events}};
  pc::RunHooks hooks;
  float maxSteer = 0;
  hooks.afterFrame = [&] {
    auto* vc = engine.findObjectOfType<GameManager>()->vehicle->get<VehicleController>();
    maxSteer = std::max(maxSteer, vc->lastInput().steer);
  };
  pc::RunResult r = pc::runScript(engine, script, hooks);
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_THAT(r.outcomes, ::testing::ElementsAre("Level ended: Complete"));
  // It stands in the bay (3.6 m by 5.5 m around z = 16), driven there by the pedals alone.
  Vec3 p = engine.findObjectOfType<GameManager>()->vehicle->transform().position();
  EXPECT_NEAR(p.z, 16, 2.75);
  EXPECT_NEAR(p.x, 0, 1.8);
  EXPECT_GT(maxSteer, 0.02f);  // the wheel's turn reached the vehicle
}

// The D/R lever: a tap anywhere on it flips the gear, never leaving it half-way, and it shows the
// gear the vehicle is in when the R key changed it.
TEST(PointerDrive, GearLeverTapFlipsAndFollowsTheGear) {
  Engine engine{EngineOptions{PC_SOURCE_DIR "/content", "", true}};
  Log::setEcho(false);
  pc::setupGame(engine);
  engine.input().setWindowSize(1280, 720);
  Prefs::deleteAll();
  Prefs::setInt("Level", 1);
  Prefs::setInt("Vehicle", 1);
  ASSERT_TRUE(engine.openScene("Game Play"));
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) engine.step(1.0 / 60);
  };
  frames(2);
  ASSERT_TRUE(engine.scriptClick("/Canvas/Help/Panel/Card/Got It"));
  frames(40);  // the gear button's flips at start are over
  SceneObject* leverObj = nullptr;
  for (Scrollbar* s : engine.findObjectsOfType<Scrollbar>())
    if (s->object().name() == "Gear Lever" && s->object().activeInHierarchy()) leverObj = &s->object();
  ASSERT_TRUE(leverObj);
  auto* lever = leverObj->get<Scrollbar>();
  auto* car = engine.findObjectOfType<GameManager>()->playerCarController.get();
  Vec2 at = leverObj->get<RectTransform>()->screenPosition();
  auto tap = [&](Vec2 p) {
    engine.input().queuePointer({PointerKind::Down, 0, p});
    frames(1);
    engine.input().queuePointer({PointerKind::Up, 0, p});
    frames(2);
  };
  ASSERT_EQ(car->gear(), Gear::Forward);
  EXPECT_EQ(lever->value, 0);
  tap(at);  // the middle: once half-way and stuck
  EXPECT_EQ(car->gear(), Gear::Reverse);
  EXPECT_EQ(lever->value, 1);
  tap(at + Vec2{30, 0});  // on the reverse side, where the handle is: still a flip
  EXPECT_EQ(car->gear(), Gear::Forward);
  EXPECT_EQ(lever->value, 0);
  // The R key puts the car in reverse; the lever shows it.
  engine.input().queueKey(Key::R, true);
  frames(1);
  engine.input().queueKey(Key::R, false);
  frames(2);
  EXPECT_EQ(car->gear(), Gear::Reverse);
  EXPECT_EQ(lever->value, 1);
}

}  // namespace
