// The options panel: reached from the main menu and from the pause panel, every choice stored at
// once and shown again, the key list remapping with its refusals, and the panel keeping the
// keyboard to itself while it is up.
#include "game/settings/Options.h"
#include "../game/fixture.h"
#include "platform/render/render_system.h"
#include "platform/ui/controls.h"
#include "platform/vehicle/key_bindings.h"
#include "game/play/GameManager.h"
#include "game/settings/SettingDialogue.h"

using pf::DriveAction;
using pf::Key;
using pf::KeyBindings;
using pf::Prefs;

namespace {

const std::string kCard = "/Canvas/Options/Card/";

struct OptionsPanel : GameFixture {
  void TearDown() override {
    KeyBindings::current() = KeyBindings::defaults();
    pf::Canvas::setUserScale(1);
    pf::QualitySettings::setLevel(pf::QualitySettings::kDefaultLevel);
    pf::QualitySettings::setResolution(100);
  }
  void press(Key k) {
    engine.input().queueKey(k, true);
    frames(1);
    engine.input().queueKey(k, false);
    frames(1);
  }
  void click(const std::string& path) {
    ASSERT_TRUE(engine.scriptClick(path)) << path;
    frames(1);
  }
  void menu() {
    answerFirstRun();
    ASSERT_TRUE(engine.openScene("Selection"));
    frames(2);
  }
  GameManager* play() {
    Prefs::setInt("Level", 1);
    Prefs::setInt("Vehicle", 1);
    EXPECT_TRUE(engine.openScene("Game Play"));
    frames(2);
    engine.scriptClick("/Canvas/Help/Panel/Card/Got It");
    frames(12);  // the help owns the keys until its closing animation is over
    return engine.findObjectOfType<GameManager>();
  }
  bool on(const std::string& toggle) {
    return engine.find(kCard + toggle)->get<pf::Toggle>()->isOn;
  }
  std::string text(const std::string& path) {
    return engine.find(kCard + path)->get<pf::Text>()->text;
  }
  std::string keyLabel(const std::string& action, int slot) {
    return text("Keys/" + action + "/Key " + std::to_string(slot) + "/Label");
  }
};

}  // namespace

TEST_F(OptionsPanel, ChoicesAreStoredAndShownAgainFromThePausePanel) {
  menu();
  click("/Canvas/Main Menu/Options");
  ASSERT_TRUE(active("Canvas/Options"));
  // A fresh install: ghost and parking assist on, the usual colours, 100%.
  EXPECT_TRUE(on("Ghost"));
  EXPECT_TRUE(on("Parking Assist"));
  EXPECT_FALSE(on("Palette"));
  EXPECT_EQ(text("UI Scale/Value"), "100%");
  EXPECT_EQ(keyLabel("Forward", 1), "Up");
  EXPECT_EQ(keyLabel("Handbrake", 2), "-");

  click(kCard + "Ghost");
  click(kCard + "Parking Assist");
  click(kCard + "Palette");
  for (int i = 0; i < 7; ++i) click(kCard + "UI Scale/Larger");  // past the top: held at 150
  click(kCard + "UI Scale/Smaller");
  click(kCard + "Keys/Handbrake/Key 2");
  press(Key::B);
  EXPECT_EQ(Prefs::getInt("Ghost", 1), 0);
  EXPECT_EQ(Prefs::getInt("ParkingAssist", 1), 0);
  EXPECT_EQ(Prefs::getInt("Palette", 0), 1);
  EXPECT_EQ(Prefs::getInt("UiScale", 0), 140);
  EXPECT_EQ(pf::Canvas::userScale(), 1.4f);
  EXPECT_EQ(KeyBindings::parse(Prefs::getString("KeyBindings")).of(DriveAction::Handbrake)[1],
            Key::B);
  click(kCard + "Close");
  EXPECT_FALSE(active("Canvas/Options"));

  // Another scene, as after a restart for the key list: only the store knows.
  KeyBindings::current() = KeyBindings::defaults();
  GameManager* gm = play();
  ASSERT_TRUE(gm);
  press(Key::Escape);
  ASSERT_TRUE(gm->gamePause);
  click("/Canvas/Pause Dialogue/Card/Options Button");
  ASSERT_TRUE(active("Canvas/Options"));
  EXPECT_FALSE(on("Ghost"));
  EXPECT_FALSE(on("Parking Assist"));
  EXPECT_TRUE(on("Palette"));
  EXPECT_EQ(text("UI Scale/Value"), "140%");
  EXPECT_EQ(keyLabel("Handbrake", 2), "B");
  // Escape closes the options and nothing else: the game stays paused under them.
  press(Key::Escape);
  EXPECT_FALSE(active("Canvas/Options"));
  EXPECT_TRUE(gm->gamePause);
  EXPECT_TRUE(active("Canvas/Pause Dialogue"));
}

// Press a key's button, then a key: each row is one attempt on a fresh panel.
TEST_F(OptionsPanel, RemappingTakesAKeyOrSaysWhyNot) {
  struct Row {
    DriveAction id;
    const char* action;
    int slot;
    std::vector<Key> keys;  // pressed after the button
    std::array<Key, 2> want;
    const char* status;
  } rows[] = {
      {DriveAction::Forward, "Forward", 1, {Key::I}, {Key::I, Key::W}, "Forward: I / W"},
      {DriveAction::Camera, "Camera", 2, {Key::V}, {Key::C, Key::V}, "Camera: C / V"},
      {DriveAction::Forward, "Forward", 1, {Key::Escape}, {Key::Up, Key::W}, "Unchanged"},
      {DriveAction::Back,
       "Back",
       1,
       {Key::W},
       {Key::Down, Key::S},
       "W is already the key for Forward"},
      {DriveAction::Back,
       "Back",
       1,
       {Key::S},
       {Key::Down, Key::S},
       "S is already this action's other key"},
      // Return stays with the menus; the row goes on waiting for another key.
      {DriveAction::Gear, "Gear", 1, {Key::Return, Key::G}, {Key::G, Key::Unknown}, "Gear: G"},
      {DriveAction::Left, "Left", 2, {Key::Backspace}, {Key::Left, Key::Unknown}, "Left: Left"},
      {DriveAction::Left,
       "Left",
       1,
       {Key::Backspace, Key::Escape},
       {Key::Left, Key::A},
       "Unchanged"},
  };
  menu();
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.action) + " " + std::to_string(r.slot));
    pf::saveKeyBindings(KeyBindings::defaults());
    engine.find("/Canvas/Options")->get<Options>()->ShowOptions();
    frames(1);
    click(kCard + "Keys/" + r.action + "/Key " + std::to_string(r.slot));
    EXPECT_EQ(keyLabel(r.action, r.slot), "...");
    for (Key k : r.keys) press(k);
    EXPECT_EQ(text("Key Status"), r.status);
    EXPECT_EQ(KeyBindings::current().of(r.id), r.want);
    // The stored list reads back as what is shown.
    EXPECT_EQ(KeyBindings::parse(Prefs::getString("KeyBindings")).keys,
              KeyBindings::current().keys);
    EXPECT_TRUE(active("Canvas/Options")) << "Escape while waiting only cancels";
    engine.find("/Canvas/Options")->get<Options>()->HideOptions();
    frames(1);
  }
}

// While the panel is up over the main menu, Return starts nothing and Escape asks nothing.
TEST_F(OptionsPanel, KeysGoToThePanelWhileItIsUp) {
  menu();
  click("/Canvas/Main Menu/Options");
  press(Key::Return);
  frames(5);
  EXPECT_TRUE(active("Canvas/Main Menu"));
  EXPECT_FALSE(active("Canvas/Vehicle Selection"));
  press(Key::Escape);
  frames(30);
  EXPECT_FALSE(active("Canvas/Options"));
  EXPECT_FALSE(active("Canvas/Exit Dialogue"));
  // Once it is closed the menu keys are the menu's again.
  press(Key::Return);
  frames(5);
  EXPECT_FALSE(active("Canvas/Main Menu"));
}

TEST_F(OptionsPanel, AStoredScaleOutOfRangeIsClampedWithALine) {
  Prefs::setInt("UiScale", 400);
  Options::applyStoredUiScale();
  EXPECT_EQ(pf::Canvas::userScale(), 1.5f);
  EXPECT_TRUE(pf::Log::contains("UiScale 400 is outside 100 to 150; using 150"));
}

// At 150% on the usual window every panel of both menus and of play, shown or hidden, is still
// whole: each grows as far as it fits (a corner button the whole way, a large card less).
TEST_F(OptionsPanel, EveryPanelStaysWholeAtTheLargestScale) {
  Prefs::setInt("UiScale", 150);
  for (const char* scene : {"Selection", "Game Play"}) {
    SCOPED_TRACE(scene);
    ASSERT_TRUE(engine.openScene(scene));
    frames(2);
    Options::applyStoredUiScale();
    // Each panel: a fixed-size rect on the canvas or on a full-screen layer under it.
    std::vector<pf::SceneObject*> stack{engine.find("/Canvas")};
    int panels = 0, grown = 0;
    while (!stack.empty()) {
      pf::SceneObject* o = stack.back();
      stack.pop_back();
      for (size_t i = 0; i < o->childCount(); ++i) {
        pf::SceneObject* c = o->child(i);
        if (c->get<pf::Canvas>()) continue;
        auto* rt = c->get<pf::RectTransform>();
        if (!rt || pf::isLayer(rt->layoutData())) {
          stack.push_back(c);
          continue;
        }
        if (rt->sizeDelta.x <= 0 || rt->sizeDelta.y <= 0) continue;
        ++panels;
        pf::RectData authored = rt->layoutData();
        pf::Vec2 lo, hi;
        pf::ComputedRect r = rt->computeRect();
        r.screenBounds(lo, hi);
        EXPECT_TRUE(lo.x >= -0.5f && lo.y >= -0.5f && hi.x <= 1280.5f && hi.y <= 720.5f)
            << c->name() << " at " << lo.x << "," << lo.y << " .. " << hi.x << "," << hi.y;
        if (hi.x - lo.x > authored.sizeDelta.x * 1.4f) ++grown;
      }
    }
    EXPECT_GT(panels, 10);
    // Panels near others (of any layer) stop where they would touch, so in the crowded play
    // scene only a couple reach the whole 150%.
    EXPECT_GE(grown, 2) << "small panels take the whole 150%";
  }
  // The panel tells the player when its own card is held back.
  engine.find("/Canvas/Options")->get<Options>()->ShowOptions();
  frames(1);
  EXPECT_THAT(text("UI Scale Note"), ::testing::StartsWith("Large panels grow to 1"));
}

// What a start plays at: the panel's five-level choice when stored, else the settings dialogue's
// two-level one, else the default; the scene resolution likewise.
TEST_F(OptionsPanel, TheStoredQualityAndResolutionApplyAtStart) {
  struct Case {
    int qualityLevel, quality, resolution;  // -1: not stored
    int level, mode;
    const char* line;
  } cases[] = {
      {-1, -1, -1, 2, 100, nullptr},
      {-1, 1, -1, 2, 100, nullptr},  // the dialogue's "on": Medium
      {-1, 0, 0, 3, 0, nullptr},     // its "off": High; Auto
      {0, 0, 50, 0, 50, nullptr},    // the panel's level wins
      {4, 1, 75, 4, 75, nullptr},
      {9, -1, 100, 4, 100, "QualityLevel 9 is outside 0 to 4; using 4"},
      {-3, -1, 60, 0, 50, "QualityLevel -3 is outside 0 to 4; using 0"},
      {-1, -1, 130, 2, 100, "Resolution 130 is not 0 (Auto), 100, 75 or 50; using 100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.qualityLevel) + " " + std::to_string(c.quality) + " " +
                 std::to_string(c.resolution));
    Prefs::deleteAll();
    pf::Log::clear();
    pf::QualitySettings::setLevel(pf::QualitySettings::kDefaultLevel);
    pf::QualitySettings::setResolution(100);
    if (c.qualityLevel != -1) Prefs::setInt("QualityLevel", c.qualityLevel);
    if (c.quality != -1) Prefs::setInt("Quality", c.quality);
    if (c.resolution != -1) Prefs::setInt("Resolution", c.resolution);
    Options::applyStoredQuality();
    EXPECT_EQ(pf::QualitySettings::level(), c.level);
    EXPECT_EQ(pf::QualitySettings::resolution(), c.mode);
    if (c.line) EXPECT_TRUE(pf::Log::contains(c.line));
  }
}

// The panel walks the five levels and the four resolutions, stores each and shows it; a later
// choice in the settings dialogue is the one the next start keeps.
TEST_F(OptionsPanel, QualityAndResolutionAreChosenShownAndKept) {
  menu();
  click("/Canvas/Main Menu/Options");
  EXPECT_EQ(text("Quality/Value"), "Medium");
  EXPECT_EQ(text("Resolution/Value"), "100%");
  for (int i = 0; i < 3; ++i) click(kCard + "Quality/Larger");  // held at Ultra
  EXPECT_EQ(text("Quality/Value"), "Ultra");
  EXPECT_EQ(Prefs::getInt("QualityLevel", -1), 4);
  for (int i = 0; i < 5; ++i) click(kCard + "Quality/Smaller");  // held at Very Low
  EXPECT_EQ(text("Quality/Value"), "Very Low");
  EXPECT_EQ(pf::QualitySettings::level(), 0);
  EXPECT_EQ(Prefs::getInt("QualityLevel", -1), 0);

  click(kCard + "Resolution/Larger");  // 100% -> Auto, the last
  EXPECT_EQ(text("Resolution/Value"), "Auto");
  click(kCard + "Resolution/Larger");
  EXPECT_EQ(text("Resolution/Value"), "Auto");
  for (const char* shown : {"100%", "75%", "50%", "50%"}) {
    click(kCard + "Resolution/Smaller");
    EXPECT_EQ(text("Resolution/Value"), shown);
  }
  EXPECT_EQ(Prefs::getInt("Resolution", -1), 50);
  EXPECT_EQ(pf::QualitySettings::resolution(), 50);

  // The settings dialogue's "off" after the panel's Very Low: the next start plays at High.
  engine.find("/Canvas/Main Menu")->get<SettingDialogue>()->QualityOff();
  pf::QualitySettings::setLevel(pf::QualitySettings::kDefaultLevel);
  Options::applyStoredQuality();
  EXPECT_EQ(pf::QualitySettings::level(), 3);
}
