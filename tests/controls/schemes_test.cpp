// The stored control scheme applied by the play scene's driving controls, the gear button and the
// blinking lamp, on the shipped HUD.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/setup.h"
#include "platform/engine/engine.h"
#include "platform/misc/log.h"
#include "platform/store/prefs.h"
#include "platform/ui/controls.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_input.h"
#include "game/play/GameManager.h"
#include "game/vehicles/GearButton.h"
#include "game/vehicles/IndicatorOnOffSprite.h"

using namespace pf;

namespace {

const std::string kControls = "/Canvas/HUD/Driving Controls";

struct PlayScene : ::testing::Test {
  Engine engine{EngineOptions{PC_SOURCE_DIR "/content", "", true}};
  void SetUp() override {
    Log::setEcho(false);
    Log::clear();
    pc::setupGame(engine);
    Prefs::deleteAll();
    Prefs::setInt("Level", 1);
  }
  void open() {
    ASSERT_TRUE(engine.openScene("Game Play"));
    frames(2);
    // Level 1 waits on its help panel.
    if (SceneObject* help = engine.find("/Canvas/Help/Panel"); help && help->activeInHierarchy())
      engine.scriptClick("/Canvas/Help/Panel/Card/Got It");
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.step(1.0 / 60);
  }
  bool shown(const std::string& group) {
    SceneObject* o = engine.find(kControls + "/" + group);
    return o && o->activeInHierarchy();
  }
  ControlButton* button(const std::string& path) {
    SceneObject* o = engine.find(kControls + "/" + path);
    return o ? o->get<ControlButton>() : nullptr;
  }
  VehicleInputHub* hub() { return engine.find(kControls)->get<VehicleInputHub>(); }
};

struct SchemeRow {
  std::optional<std::string> stored;  // nullopt: the key is absent
  MobileControlMode mode;
  const char* shownGroup;
  const char* pedals;  // the group whose accelerator and brake the hub reads
};

TEST_F(PlayScene, StoredControlsPickTheModeTheGroupAndTheHubsWidgets) {
  // Unrecognised values leave the mode as it was (Tilt here, set before the scene) and the HUD as
  // authored: the touch-button group shown and wired.
  const SchemeRow rows[] = {
      {std::nullopt, MobileControlMode::Tilt, "Button Controls", "Button Controls"},
      {"", MobileControlMode::Tilt, "Button Controls", "Button Controls"},
      {"Arrow", MobileControlMode::TouchButtons, "Button Controls", "Button Controls"},
      {"steering", MobileControlMode::Tilt, "Button Controls", "Button Controls"},
      {"TILT", MobileControlMode::Tilt, "Button Controls", "Button Controls"},
      {"Steering", MobileControlMode::SteeringWheel, "Steering Controls", "Steering Controls"},
      {"Tilt", MobileControlMode::Tilt, "Tilt Controls", "Tilt Controls"},
      {"Buttons", MobileControlMode::TouchButtons, "Button Controls", "Button Controls"},
  };
  for (const SchemeRow& r : rows) {
    SCOPED_TRACE(r.stored.value_or("(absent)"));
    Prefs::deleteKey("Controls");
    if (r.stored) Prefs::setString("Controls", *r.stored);
    MobileControls::setMode(MobileControlMode::Tilt);
    open();
    EXPECT_EQ(MobileControls::mode(), r.mode);
    for (const char* g : {"Steering Controls", "Tilt Controls", "Button Controls"})
      EXPECT_EQ(shown(g), std::string(g) == r.shownGroup) << g;
    std::string p = r.pedals;
    EXPECT_EQ(hub()->accelerator.get(), button(p + "/Race"));
    EXPECT_EQ(hub()->brake.get(), button(p + "/Brake"));
    // References a scheme does not name keep what the scene authored.
    EXPECT_EQ(hub()->steerLeft.get(), button("Button Controls/Left"));
    EXPECT_EQ(hub()->steeringWheel.get(),
              engine.find(kControls + "/Steering Controls/Wheel")->get<SteeringWheelWidget>());
  }
}

TEST_F(PlayScene, GearButtonFlipsTwiceAtStartSoAnEarlyClickEndsInReverse) {
  const std::string gear = kControls + "/Gear/Gear Button";
  for (bool earlyClick : {false, true}) {
    SCOPED_TRACE(earlyClick ? "clicked at 0.1 s" : "untouched");
    open();
    auto* g = engine.find(gear)->get<GearButton>();
    auto* lever = engine.find(kControls + "/Gear/Gear Lever")->get<Scrollbar>();
    std::vector<float> leverSeen;
    lever->onValueChanged.addValueListener([&](const Arg& a) { leverSeen.push_back(a.f); });
    auto* car = engine.findObjectOfType<GameManager>()->vehicle->get<VehicleController>();
    if (earlyClick) {
      ASSERT_TRUE(engine.scriptClick(gear));
      EXPECT_FALSE(g->state);
    }
    frames(24);  // past 0.3 s after the start hook, and one more frame for the vehicle
    EXPECT_EQ(g->state, !earlyClick);
    EXPECT_EQ(engine.find(gear)->get<Image>()->sprite, earlyClick ? "ArrowDown" : "ArrowUp");
    EXPECT_EQ(lever->value, earlyClick ? 1 : 0);
    EXPECT_EQ(car->gear(), earlyClick ? Gear::Reverse : Gear::Forward);
    if (!earlyClick) EXPECT_EQ(leverSeen, (std::vector<float>{1, 0}));
  }
}

TEST_F(PlayScene, LampBlinksOnScaledTimeAndStopsWithItsObject) {
  open();
  SceneObject* lampObj = engine.find(kControls + "/Gear/Gear Button/Lamp");
  auto* lamp = lampObj->get<IndicatorOnOffSprite>();
  auto* image = lampObj->get<Image>();
  auto visibleAt = [&](float t0, float t) {  // seconds after t0, sampled each frame
    frames(int((t - t0) * 60));
    return image->enabled();
  };
  // Restart the cycle from a known moment: shown for the first half second, hidden for the second.
  lampObj->setActive(false);
  lampObj->setActive(true);
  EXPECT_TRUE(visibleAt(0, 0.25f));
  EXPECT_FALSE(visibleAt(0.25f, 0.75f));
  EXPECT_TRUE(visibleAt(0.75f, 1.25f));
  // Off during the hidden half leaves it hidden.
  frames(30);
  ASSERT_FALSE(image->enabled());
  lamp->IndicatorOff();
  frames(120);
  EXPECT_FALSE(image->enabled());
  // Paused, it holds still.
  lamp->IndicatorOn();
  frames(2);
  EXPECT_TRUE(image->enabled());
  engine.setTimeScale(0);
  frames(60);
  EXPECT_TRUE(image->enabled());
  engine.setTimeScale(1);
}

}  // namespace

// Backing up under the Down key puts the car in reverse: the D/R lever goes to R with it, and back
// to D under Up, whichever scheme draws the controls.
TEST_F(PlayScene, LeverShowsTheGearTheDownAndUpKeysPutTheCarIn) {
  for (const char* scheme : {"Steering", "Tilt", "Buttons"}) {
    SCOPED_TRACE(scheme);
    Prefs::setString("Controls", scheme);
    open();
    frames(30);  // past the gear button's two flips at the start
    auto* lever = engine.find(kControls + "/Gear/Gear Lever")->get<Scrollbar>();
    auto* car = engine.findObjectOfType<GameManager>()->vehicle->get<VehicleController>();
    ASSERT_EQ(lever->value, 0);
    engine.input().queueKey(Key::Down, true);
    frames(60);
    EXPECT_EQ(car->gear(), Gear::Reverse);
    EXPECT_LT(car->forwardSpeed(), -0.5f) << "backing up";
    EXPECT_EQ(lever->value, 1) << "the lever on R";
    engine.input().queueKey(Key::Down, false);
    frames(20);
    EXPECT_EQ(lever->value, 1) << "still in reverse once the key is let go";
    engine.input().queueKey(Key::Up, true);
    frames(90);
    engine.input().queueKey(Key::Up, false);
    frames(1);
    EXPECT_EQ(car->gear(), Gear::Forward);
    EXPECT_EQ(lever->value, 0);
  }
}
