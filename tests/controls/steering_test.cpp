// The on-screen steering wheel driven by pointer events through the UI system, frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/misc/log.h"
#include "platform/ui/controls.h"
#include "platform/ui/ui_system.h"
#include "platform/vehicle/vehicle_input.h"
#include "game/vehicles/Steering.h"

using namespace pf;

namespace {

constexpr Vec2 kCentre{200, 200};
constexpr float kRadius = 80;

// A point on the circle around the wheel's centre, `deg` clockwise from straight up.
Vec2 at(float deg) {
  float r = deg * 3.14159265f / 180;
  return {kCentre.x + kRadius * std::sin(r), kCentre.y + kRadius * std::cos(r)};
}

struct Wheel : ::testing::Test {
  Engine engine{EngineOptions{"", "", true}};
  Steering* wheel = nullptr;
  RectTransform* rect = nullptr;

  SceneObject* canvas = nullptr;

  // Also run again by table rows: a fresh wheel, the old one gone and its finger lifted.
  void SetUp() override {
    Log::setEcho(false);
    installUi(engine);
    engine.input().setWindowSize(1280, 720);
    if (canvas) {
      engine.input().queuePointer({PointerKind::Up, 1, {1000, 600}});
      frame();
      engine.destroy(canvas);
      frame();
    }
    canvas = engine.createObject("Canvas");
    canvas->addBehaviour<Canvas>();
    SceneObject* w = canvas->createChild("Wheel");
    rect = w->addBehaviour<RectTransform>();
    rect->anchorMin = rect->anchorMax = {0, 0};
    rect->anchoredPosition = kCentre;
    rect->sizeDelta = {240, 240};
    w->addBehaviour<Image>()->sprite = "wheel";
    w->addBehaviour<PointerEvents>();
    wheel = w->addBehaviour<Steering>();
    frame();  // the wheel finds its image and centre
  }
  void frame() { engine.step(1.0 / 60); }
  void pointer(PointerKind k, Vec2 p) {
    engine.input().queuePointer({k, 1, p});
    frame();
  }
  void down(float deg) { pointer(PointerKind::Down, at(deg)); }
  void move(float deg) { pointer(PointerKind::Move, at(deg)); }
  void up(float deg) { pointer(PointerKind::Up, at(deg)); }
  // Moves the finger from `from` to `to` degrees in 5-degree steps, one step per frame.
  void sweep(float from, float to) {
    float step = to > from ? 5 : -5;
    for (float d = from + step; step > 0 ? d <= to : d >= to; d += step) move(d);
  }
};

TEST_F(Wheel, MeasuresItsCentreOnce) {
  EXPECT_NEAR(wheel->steeringWheelCenter.x, kCentre.x, 1e-3);
  EXPECT_NEAR(wheel->steeringWheelCenter.y, kCentre.y, 1e-3);
  rect->anchoredPosition = {600, 300};
  frame();
  EXPECT_NEAR(wheel->steeringWheelCenter.x, kCentre.x, 1e-3);
}

struct DragRow {
  const char* name;
  std::function<void(Wheel&)> drive;
  float angle;     // wheel angle after the drive
  float input;     // published value
  float rotation;  // what is drawn (the rect's counter-clockwise rotation)
  bool pressed;
};

TEST_F(Wheel, PointerDragsToSteeringValues) {
  const std::vector<DragRow> rows = {
      {"a press without motion leaves the wheel", [](Wheel& w) { w.down(90); }, 0, 0, 0, true},
      // 3 degrees at this radius is about 4 px: less than the router's usual drag threshold.
      {"the first pixels turn it", [](Wheel& w) { w.down(90), w.move(93); }, 3, 0.01f, -3, true},
      {"clockwise on the right half", [](Wheel& w) { w.down(60), w.sweep(60, 150); }, 90, 0.33f,
       -90, true},
      {"clockwise on the left half", [](Wheel& w) { w.down(-120), w.sweep(-120, -30); }, 90, 0.33f,
       -90, true},
      {"counter-clockwise turns left", [](Wheel& w) { w.down(95), w.sweep(95, 5); }, -90, -0.33f,
       90, true},
      // The last step lands on the vertical through the centre, which counts as the left half:
      // its 5 degrees count the other way.
      {"exactly above the centre counts as the left half",
       [](Wheel& w) { w.down(90), w.sweep(90, 0); }, -80, -0.3f, 80, true},
      {"one and a half turns stop at the limit", [](Wheel& w) { w.down(10), w.sweep(10, 550); },
       270, 1, -270, true},
      {"turning back leaves the limit at once",
       [](Wheel& w) { w.down(10), w.sweep(10, 550), w.sweep(550, 545); }, 265, 0.98f, -265, true},
      {"inside the dead zone nothing turns; only motion outside it counts",
       [](Wheel& w) {
         w.down(90);
         w.pointer(PointerKind::Move, {kCentre.x + 2, kCentre.y + 2});  // 45 degrees, inside
         w.move(60);  // out again at 60: 15 degrees past the 45 it last saw
       },
       15, 0.06f, -15, true},
      {"a tap without a drag stays pressed", [](Wheel& w) { w.down(90), w.up(90); }, 0, 0, 0, true},
      {"released at 25 it steps to 5 and snaps to 0 without a redraw",
       [](Wheel& w) { w.down(60), w.sweep(60, 85), w.up(85); }, 5, 0.02f, -5, false},
  };
  for (const DragRow& r : rows) {
    SCOPED_TRACE(r.name);
    SetUp();
    r.drive(*this);
    EXPECT_NEAR(wheel->steeringWheelAngle, r.angle, 1e-3);
    EXPECT_FLOAT_EQ(wheel->input, r.input);
    EXPECT_NEAR(rect->rotation, r.rotation, 1e-3);
    EXPECT_EQ(wheel->isSteeringWheelPressed(), r.pressed);
  }
}

TEST_F(Wheel, ReleasedWheelReturnsAFixedStepPerFrame) {
  // 25 -> 5 -> 0: the frame that reaches 0 still shows 5, the next one 0.
  down(60);
  sweep(60, 85);
  up(85);
  EXPECT_NEAR(wheel->steeringWheelAngle, 5, 1e-3);
  frame();
  EXPECT_EQ(wheel->steeringWheelAngle, 0);
  EXPECT_NEAR(rect->rotation, -5, 1e-3);
  EXPECT_EQ(wheel->input, 0);
  frame();
  EXPECT_EQ(rect->rotation, 0);
  // -30 -> -10 -> 0.
  SetUp();
  down(90);
  sweep(90, 60);
  up(60);
  EXPECT_NEAR(wheel->steeringWheelAngle, -10, 1e-3);
  frame();
  EXPECT_EQ(wheel->steeringWheelAngle, 0);
  // Time scale does not change the step: at 270 the default wheel needs 14 frames.
  SetUp();
  wheel->steeringWheelAngle = 270;
  int n = 0;
  while (wheel->steeringWheelAngle != 0 && n < 100) frame(), ++n;
  EXPECT_EQ(n, 14);
}

TEST_F(Wheel, DisablingZeroesTheValueAndReenablingSpringsBackFromTheHeldAngle) {
  down(60);
  sweep(60, 150);  // 90 degrees: 0.33
  wheel->object().setActive(false);
  EXPECT_EQ(wheel->input, 0);
  EXPECT_FALSE(wheel->isSteeringWheelPressed());
  wheel->object().setActive(true);
  frame();
  EXPECT_NEAR(wheel->steeringWheelAngle, 70, 1e-3);
  EXPECT_FLOAT_EQ(wheel->input, 0.26f);
}

TEST_F(Wheel, ValueRoundsHalvesToEvenAndAZeroLimitGivesZero) {
  wheel->steeringWheelMaximumsteerAngle = 100;
  const std::pair<float, float> cases[] = {{2.5f, 0.02f}, {3.5f, 0.04f}, {-2.5f, -0.02f},
                                           {50, 0.5f},    {100, 1},      {-100, -1}};
  for (auto [angle, want] : cases) {
    wheel->steeringWheelAngle = angle;
    EXPECT_FLOAT_EQ(wheel->GetSteeringWheelInput(), want) << angle;
  }
  wheel->steeringWheelMaximumsteerAngle = 0;
  wheel->steeringWheelAngle = 0;
  EXPECT_EQ(wheel->GetSteeringWheelInput(), 0);
  down(90);
  sweep(90, 120);
  EXPECT_EQ(wheel->input, 0);  // held at the zero limit, and no NaN
  EXPECT_EQ(wheel->steeringWheelAngle, 0);
}

TEST_F(Wheel, TheInputHubSteersWithItInTheWheelMode) {
  auto* hub = engine.createObject("Hub")->addBehaviour<VehicleInputHub>();
  hub->steeringWheel = wheel;
  down(60);
  sweep(60, 150);
  MobileControls::setMode(MobileControlMode::SteeringWheel);
  EXPECT_FLOAT_EQ(VehicleInputHub::read(engine).steer, 0.33f);
  MobileControls::setMode(MobileControlMode::TouchButtons);
  EXPECT_EQ(VehicleInputHub::read(engine).steer, 0);
}

}  // namespace
