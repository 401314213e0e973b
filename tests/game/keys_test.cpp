// Keys a player presses outside the driving: Escape in a level and in the store, and the rule that
// one press belongs to the behaviour that took it.
#include "fixture.h"
#include "game/play/GameManager.h"
#include "game/play/OrbitCamera.h"
#include "game/play/SpeedGauge.h"
#include "game/ui/KeysText.h"
#include "platform/ui/controls.h"
#include "platform/ui/ui_system.h"
#include "platform/vehicle/key_bindings.h"

using pf::Key;
using pf::Prefs;

namespace {

struct Keys : GameFixture {
  void press(Key k) {
    engine.input().queueKey(k, true);
    frames(1);
    engine.input().queueKey(k, false);
    frames(1);
  }
  GameManager* play(int level) {
    Prefs::setInt("Level", level);
    Prefs::setInt("Vehicle", 1);
    Prefs::setString("Controls", "Steering");  // no control-scheme prompt in the pause panel
    EXPECT_TRUE(engine.openScene("Game Play"));
    frames(3);
    closeHelp();
    return engine.findObjectOfType<GameManager>();
  }
  int siblingIndex(const std::string& path) {
    pf::SceneObject* o = engine.find(path);
    pf::SceneObject* p = o ? o->parent() : nullptr;
    for (size_t i = 0; p && i < p->childCount(); ++i)
      if (p->child(i) == o) return int(i);
    return -1;
  }
};

}  // namespace

TEST_F(Keys, EscapePausesALevelAndResumesIt) {
  GameManager* gm = play(1);
  ASSERT_TRUE(gm);
  press(Key::Escape);
  EXPECT_TRUE(gm->gamePause);
  EXPECT_EQ(engine.timeScale(), 0.0f);
  EXPECT_TRUE(active("Canvas/Pause Dialogue"));
  float left = gm->time;
  frames(60);
  EXPECT_EQ(gm->time, left);  // the clock stands while paused
  press(Key::Escape);
  EXPECT_FALSE(gm->gamePause);
  EXPECT_EQ(engine.timeScale(), 1.0f);
  EXPECT_FALSE(active("Canvas/Pause Dialogue"));
  frames(30);
  EXPECT_LT(gm->time, left);
}

TEST_F(Keys, EscapeDoesNothingOnceTheLevelHasEnded) {
  GameManager* gm = play(1);
  ASSERT_TRUE(gm);
  gm->levelComplete = true;
  frames(2);
  ASSERT_TRUE(gm->pauseUpdate);
  press(Key::Escape);
  EXPECT_FALSE(gm->gamePause);
  EXPECT_FALSE(active("Canvas/Pause Dialogue"));
}

TEST_F(Keys, EscapeClosesTheStoreAndNothingElse) {
  ASSERT_TRUE(engine.openScene("Selection"));
  frames(2);
  ASSERT_TRUE(engine.scriptClick("/Canvas/Main Menu/Store"));
  frames(30);
  ASSERT_TRUE(active("Canvas/Store"));
  press(Key::Escape);
  frames(30);  // the closing transition
  EXPECT_FALSE(active("Canvas/Store"));
  EXPECT_TRUE(active("Canvas/Main Menu"));
  EXPECT_EQ(engine.scene().name(), "Selection");
}

// A press taken on its way down is gone for everyone else, its release included, even when the
// release comes frames later; the next press is seen again.
TEST(Input, AConsumedPressIsGoneUntilItsRelease) {
  pf::Input in;
  in.queueKey(Key::Escape, true);
  in.beginFrame();
  ASSERT_TRUE(in.keyDown(Key::Escape));
  in.consumePress(Key::Escape);
  EXPECT_FALSE(in.keyDown(Key::Escape));
  EXPECT_TRUE(in.key(Key::Escape));  // still held
  in.beginFrame();
  in.queueKey(Key::Escape, false);
  in.beginFrame();
  EXPECT_FALSE(in.keyUp(Key::Escape));
  in.queueKey(Key::Escape, true);
  in.beginFrame();
  EXPECT_TRUE(in.keyDown(Key::Escape));
  in.queueKey(Key::Escape, false);
  in.beginFrame();
  EXPECT_TRUE(in.keyUp(Key::Escape));
}

// Panels that come up during play (the task pop-up) draw under the pause and results panels.
TEST_F(Keys, TaskPopUpDrawsUnderThePauseAndResultsPanels) {
  play(1);
  int task = siblingIndex("/Canvas/Task Dialogue");
  ASSERT_GE(task, 0);
  EXPECT_LT(task, siblingIndex("/Canvas/Pause Dialogue"));
  EXPECT_LT(task, siblingIndex("/Canvas/Results"));
}

TEST_F(Keys, GaugeShowsTheGearRFlipsAndTheSpeed) {
  GameManager* gm = play(1);
  ASSERT_TRUE(gm);
  auto* gear = engine.find("/Canvas/HUD/Gauge/Gear")->get<pf::Text>();
  auto* speed = engine.find("/Canvas/HUD/Gauge/Speed")->get<pf::Text>();
  ASSERT_TRUE(gear && speed);
  EXPECT_EQ(gear->text, "D");
  EXPECT_EQ(speed->text, "0 km/h");
  press(Key::R);
  EXPECT_EQ(gear->text, "R");
  engine.input().queueKey(Key::Down, true);
  frames(90);
  engine.input().queueKey(Key::Down, false);
  frames(1);
  EXPECT_EQ(gear->text, "R");
  EXPECT_NE(speed->text, "0 km/h");
}

// V (and the HUD's VIEW button) looks over the level and skips back; it leaves a paused level, a
// hurdle's replay and a V the player gave to driving alone.
TEST_F(Keys, VLooksOverTheLevelAndSkipsBack) {
  GameManager* gm = play(2);
  ASSERT_TRUE(gm);
  auto overview = [&] { return active("Canvas/Skip Dialogue/Panel"); };
  press(Key::V);
  EXPECT_TRUE(overview());
  EXPECT_FALSE(active("Cameras/Vehicle Camera"));
  EXPECT_TRUE(active("Cameras/Orbit Camera"));
  EXPECT_TRUE(active("Player Marker")) << "the car is marked while the overview lasts";
  press(Key::V);
  EXPECT_FALSE(overview());
  EXPECT_TRUE(active("Cameras/Vehicle Camera"));
  EXPECT_FALSE(active("Player Marker"));
  press(Key::V);  // and back by itself after 20 s
  frames(20 * 60 + 5);
  EXPECT_FALSE(overview());
  EXPECT_FALSE(active("Player Marker"));

  pf::Button* view = engine.find("Canvas/HUD/Overview Button")->get<pf::Button>();
  ASSERT_TRUE(view);
  view->click();
  EXPECT_TRUE(overview());
  engine.find("Canvas/Skip Dialogue/Panel/Skip Button")->get<pf::Button>()->click();
  EXPECT_FALSE(overview());

  press(Key::Escape);  // paused: the key waits
  press(Key::V);
  EXPECT_FALSE(overview());
  press(Key::Escape);

  pf::KeyBindings::current().keys[size_t(pf::DriveAction::Gear)] = {Key::V, Key::Unknown};
  press(Key::V);
  EXPECT_FALSE(overview());
  pf::KeyBindings::current() = pf::KeyBindings::defaults();

  pf::SceneObject* cone = engine.createObject("Cone");
  gm->hitDamage(1, cone);
  press(Key::V);
  EXPECT_FALSE(overview());
  EXPECT_EQ(engine.findObjectOfType<OrbitCamera>()->target.get(), cone);
}

// The words that name keys read the bindings in use: a remapped key shows its new name in the help
// panel and in the controls hint of a level, and the default words stand for the default keys.
TEST(KeysText, FillsEachActionFromTheBindingsInUse) {
  auto& b = pf::KeyBindings::current();
  b = pf::KeyBindings::defaults();
  struct Row {
    const char* format;
    const char* filled;
  };
  for (Row r : {Row{"{drive} drive; {handbrake} brakes", "Arrow keys or W A S D drive; Space brakes"},
                Row{"{drive1} · {pause} pauses", "Arrow keys · Escape pauses"},
                Row{"{switch}, {forksUp} and {forksDown}", "E, PageUp and PageDown"},
                Row{"{nothing} {gear", "{nothing} {gear"}}) {
    EXPECT_EQ(KeysText::fill(r.format), r.filled);
  }
  b.keys[size_t(pf::DriveAction::Forward)] = {Key::I, Key::Unknown};
  b.keys[size_t(pf::DriveAction::Back)] = {Key::K, Key::Unknown};
  b.keys[size_t(pf::DriveAction::Left)] = {Key::J, Key::Unknown};
  b.keys[size_t(pf::DriveAction::Right)] = {Key::L, Key::Unknown};
  b.keys[size_t(pf::DriveAction::Pause)] = {Key::P, Key::Unknown};
  b.keys[size_t(pf::DriveAction::Switch)] = {Key::Q, Key::Unknown};
  EXPECT_EQ(KeysText::fill("{drive} drive"), "I J K L drive");
  EXPECT_EQ(KeysText::fill("{pause} pauses"), "Escape / P pauses") << "Escape always pauses";
  b.keys[size_t(pf::DriveAction::Forward)] = {Key::Up, Key::W};
  EXPECT_EQ(KeysText::fill("{drive}"), "Up J K L or W") << "a mixed set is named key by key";
  b = pf::KeyBindings::defaults();
}

TEST_F(Keys, TheHelpPanelAndTheHintNameTheKeysBound) {
  pf::KeyBindings b = pf::KeyBindings::defaults();
  b.keys[size_t(pf::DriveAction::Handbrake)] = {Key::B, Key::Unknown};
  b.keys[size_t(pf::DriveAction::Switch)] = {Key::Q, Key::Unknown};
  b.keys[size_t(pf::DriveAction::Forward)] = {Key::I, Key::W};
  pf::saveKeyBindings(b);
  Prefs::setInt("Level", 1);  // the help opens by itself on the first level
  Prefs::setInt("Vehicle", 1);
  Prefs::setString("Controls", "Steering");
  ASSERT_TRUE(engine.openScene("Game Play"));
  frames(3);
  auto text = [&](const std::string& path) {
    pf::SceneObject* o = engine.find(path);
    return o ? o->get<pf::Text>()->text : "(missing " + path + ")";
  };
  const std::string card = "/Canvas/Help/Panel/Card/";
  ASSERT_TRUE(active("/Canvas/Help/Panel"));
  std::string all;
  for (const pf::UiSystem::Node& n : engine.system<pf::UiSystem>()->nodes())
    if (n.object && n.object->path().rfind(card, 0) == 0 && n.parts.text) all += n.parts.text->text + "\n";
  EXPECT_NE(all.find("I Left Down Right or W A S D drive; B is the handbrake."), std::string::npos)
      << all;
  EXPECT_EQ(all.find("Space"), std::string::npos) << all;
  EXPECT_EQ(text("/Canvas/HUD/Controls Hint/Label"), "I Left Down Right drive  ·  Escape pauses");
  pf::SceneObject* hint = engine.find("/Canvas/HUD/Controls Hint/Label");
  EXPECT_LE(hint->get<pf::Text>()->preferredSize().x,
            hint->get<pf::RectTransform>()->computeRect().size().x)
      << "longer words are drawn smaller, on one line";
  pf::saveKeyBindings(pf::KeyBindings::defaults());
}
