#include <fstream>
#include <nlohmann/json.hpp>

#include "app/runner.h"
#include "platform/ads/ad_config.h"
#include "platform/engine/piece_reader.h"
#include "platform/vehicle/key_bindings.h"
#include "fixture.h"
#include "game/frontend/LevelLoader.h"
#include "platform/ui/controls.h"
#include "game/economy/LevelProgress.h"
#include "game/play/GameManager.h"
#include "game/play/LevelCompleteDialogue.h"

using pf::Prefs;

namespace {
// The menu's four screens: exactly the one named is up.
void expectOnlyPanel(GameFixture& f, const std::string& shown) {
  // Each panel's state is compared with whether its path equals shown, so a second panel left open
  // fails just as a missing one does. shown has to be spelled exactly as in this list; with a
  // leading slash, for example, all four would be expected to be down.
  for (const char* p : {"Canvas/Main Menu", "Canvas/Vehicle Selection", "Canvas/Level Selection",
                        "Canvas/Mode Selection"})
    EXPECT_EQ(f.active(p), shown == p) << p << " while " << shown << " should be the only one";
}
}  // namespace

// No prefs are written here, so this is the path with no stored State to choose a panel.
TEST_F(GameFixture, FreshInstallOpensTheMainMenu) {
  ASSERT_TRUE(engine.openScene("Splash"));
  // Gives up after 600 frames of 1/60 s, which is 10 s of engine time.
  ASSERT_TRUE(waitForScene("Selection"));
  frames(2);
  expectOnlyPanel(*this, "Canvas/Main Menu");
}

// GameManager::Next stores this same value before it leaves play, so this is also how a player
// lands on the grid after a level.
TEST_F(GameFixture, StateLevelSelectionOpensTheLevelGrid) {
  Prefs::setString("State", "LevelSelection");
  ASSERT_TRUE(engine.openScene("Selection"));
  frames(2);
  expectOnlyPanel(*this, "Canvas/Level Selection");
}

namespace {
// Watches the splash's bar from inside the scene, so the last frame before the swap is seen too.
struct BarWatch : pf::Behaviour {
  // Not owned: it points at a vector in the test body, which has to outlive the scene holding this
  // object. Set it before the first frame runs, because onLateFrame dereferences it as soon as a
  // slider exists.
  std::vector<float>* values = nullptr;
  // Records a value only when it differs from the last one, so a bar that stands still adds a
  // single entry and the length of the list counts real changes. The loader is looked up afresh
  // each time, and a frame without a loader or slider records nothing.
  void onLateFrame() override {
    if (auto* l = pf::Engine::current().findObjectOfType<LevelLoader>())
      if (l->slider && (values->empty() || values->back() != l->slider->value))
        values->push_back(l->slider->value);
  }
};
}  // namespace

TEST_F(GameFixture, SplashWaitsThenTheBarMovesToFull) {
  ASSERT_TRUE(engine.openScene("Splash"));
  // Lives outside the scene, so the recorded values can still be read after the swap to Selection
  // has taken the watcher away.
  std::vector<float> values;
  engine.createObject("watch")->addBehaviour<BarWatch>()->values = &values;
  frames(17);  // 0.28 s: not yet
  EXPECT_FALSE(active("Canvas/Loading"));
  // Steps singly and stops at the swap, with a limit of 200 frames, about 3.3 s, so a splash that
  // hangs fails the next check instead of looping for good.
  for (int i = 0; i < 200 && engine.scene().name() != "Selection"; ++i) frames(1);
  ASSERT_EQ(engine.scene().name(), "Selection");
  // Three entries mean the bar passed through some value in between: 0, 0.5, 1 passes, while a
  // jump from 0 to 1 gives two entries and fails. As neighbouring entries always differ, the
  // sorted check below means the bar only ever rose.
  ASSERT_GE(values.size(), 3u);
  EXPECT_EQ(values.back(), 1.0f);
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
}

// The splash's bar shows how much of the menu is built, reaches the end and stands full a moment
// before the menu replaces it.
TEST_F(GameFixture, SplashBarFillsToTheEndBeforeTheMenu) {
  ASSERT_TRUE(engine.openScene("Splash"));
  std::vector<float> shown;  // the fill's share of the track, each frame the splash is drawn
  for (int i = 0; i < 600 && engine.scene().name() == "Splash"; ++i) {
    engine.step(1.0 / 60);
    if (engine.scene().name() != "Splash") break;
    pf::SceneObject* track = engine.find("/Canvas/Loading/Progress");
    pf::SceneObject* fill = engine.find("/Canvas/Loading/Progress/Fill");
    ASSERT_TRUE(track && fill);
    if (!fill->activeInHierarchy()) continue;
    auto* f = fill->get<pf::RectTransform>();
    auto* t = track->get<pf::RectTransform>();
    auto* img = fill->get<pf::Image>();
    bool drawn = img && img->enabled() && img->color.a > 0 &&
                 (img->fillMethod == pf::Image::FillMethod::None || img->fillAmount > 0);
    float share = drawn ? f->screenRect.w / t->screenRect.w : 0;
    if (img && img->fillMethod != pf::Image::FillMethod::None) share *= img->fillAmount;
    shown.push_back(share);
  }
  ASSERT_EQ(engine.scene().name(), "Selection");
  ASSERT_FALSE(shown.empty());
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << "the bar never goes back";
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](float s) { return s > 0.2f && s < 0.8f; }))
      << "it shows the load going on";
  int full = int(std::count_if(shown.begin(), shown.end(), [](float s) { return s > 0.999f; }));
  EXPECT_GE(full, 12) << "full for a fifth of a second or more, then the menu";
}

// The input is divided by 0.9, so 0.45 gives 0.5 and 0.9 already gives a full bar. 1.0 / 0.9 would
// be about 1.11, which the clamp holds at 1.
TEST(LevelLoader, ShownProgressIsReportedOver09Clamped) {
  EXPECT_FLOAT_EQ(LevelLoader::shownProgress(0.45f), 0.5f);
  EXPECT_FLOAT_EQ(LevelLoader::shownProgress(0.9f), 1.0f);
  EXPECT_FLOAT_EQ(LevelLoader::shownProgress(1.0f), 1.0f);
  EXPECT_FLOAT_EQ(LevelLoader::shownProgress(0.0f), 0.0f);
}

TEST_F(GameFixture, MainMenuToGarageToLevelStartsPlayWithThatLevelAndVehicle) {
  Prefs::setInt("Cash", 2000);
  Prefs::setInt("UnlockedLevels", 3);
  answerFirstRun();
  ASSERT_TRUE(engine.openScene("Selection"));
  frames(2);
  // Return acts on release, not on press.
  engine.input().queueKey(pf::Key::Return, true);
  frames(1);
  expectOnlyPanel(*this, "Canvas/Main Menu");
  engine.input().queueKey(pf::Key::Return, false);
  frames(2);
  ASSERT_TRUE(active("Canvas/Vehicle Selection"));
  expectOnlyPanel(*this, "Canvas/Vehicle Selection");
  engine.input().queueKey(pf::Key::Right, true);
  engine.input().queueKey(pf::Key::Right, false);
  frames(1);
  // The second vehicle is for sale: buy it outright, then select it.
  auto click = [&](const std::string& path) {
    pf::SceneObject* o = engine.find(path);
    ASSERT_TRUE(o && o->activeInHierarchy()) << path;
    o->get<pf::Button>()->click();
    frames(1);
  };
  click("Canvas/Vehicle Selection/Bottom Bar/Buy Now");
  click("Canvas/Vehicle Selection/Bottom Bar/Select");
  EXPECT_EQ(Prefs::getInt("Vehicle", 0), 2);
  ASSERT_TRUE(active("Canvas/Level Selection"));
  expectOnlyPanel(*this, "Canvas/Level Selection");
  frames(1);
  click("Canvas/Level Selection/Pages/Page 1/Level 5");
  EXPECT_EQ(engine.scene().name(), "Selection");  // level 5 is locked
  expectOnlyPanel(*this, "Canvas/Level Selection");
  click("Canvas/Level Selection/Pages/Page 1/Level 3");
  ASSERT_EQ(engine.scene().name(), "Game Play");
  EXPECT_EQ(Prefs::getInt("Level", 0), 3);
  pf::SceneObject* levels = engine.find("Levels");
  for (size_t i = 0; i < levels->childCount(); ++i)
    EXPECT_EQ(levels->child(i)->activeSelf(), i == 2) << i;
  pf::SceneObject* vehicles = engine.find("Vehicles");
  for (size_t i = 0; i < vehicles->childCount(); ++i)
    EXPECT_EQ(vehicles->child(i)->activeSelf(), i == 1) << i;
  auto* gm = engine.findObjectOfType<GameManager>();
  ASSERT_TRUE(gm && gm->vehicle && gm->levelManager);
  pf::Vec3 spawn = gm->levelManager->spawnPoint->transform().position();
  EXPECT_NEAR(pf::distance(gm->vehicle->transform().position(), spawn), 0, 0.5f);
}

TEST_F(GameFixture, HeadlessDemoScriptRuns) {
  std::string text;
  ASSERT_TRUE(pf::readWholeFile(PC_SOURCE_DIR "/content/scripts/demo.json", text));
  nlohmann::json script;
  ASSERT_EQ(pc::parseScript(text, script), "");
  // The test opens the scene the script names, or Splash if it names none, before handing the
  // script to runScript.
  ASSERT_TRUE(engine.openScene(script.value("scene", "Splash")));
  pc::RunResult r = pc::runScript(engine, script);
  EXPECT_TRUE(r.ok) << r.error;
  // Menus, a real drive into the bay of level 1, the results, and back to the level grid.
  EXPECT_THAT(r.outcomes, ::testing::ElementsAre("Level ended: Complete"));
  EXPECT_EQ(r.scene, "Selection");
  // The fallback passed for both numbers is 0, so a key that was never written fails its check.
  EXPECT_EQ(Prefs::getInt("UnlockedLevels", 0), 2);
  EXPECT_EQ(Prefs::getString("State"), "LevelSelection");
  EXPECT_GT(Prefs::getInt("Cash", 0), 0);
}

// Every bad script is refused before its first frame with the event and the key it trips on.
TEST(Runner, BadScriptsAreRefusedNamingTheEventAndKey) {
  struct Case {
    const char* script;
    const char* error;  // a part of the message; "" = accepted
  };
  const Case cases[] = {
      {"{", "not valid JSON"},
      {"[]", "must be a JSON object"},
      {R"({"frames": 5, "events": [{"at": 0, "key": "Return"}]})", ""},
      {R"({"frmes": 5})", "unknown script key 'frmes'"},
      // The script's own keys: types, and runs that would never end or step backwards.
      {R"({"frames": "10"})", "\"frames\": must be a whole number from 1 to 10000000"},
      {R"({"frames": -1})", "\"frames\": must be a whole number"},
      {R"({"frames": 0})", "\"frames\""},
      {R"({"frames": 1e30})", "\"frames\""},
      {R"({"frames": 10.5})", "\"frames\""},
      {R"({"frames": 20000000})", "\"frames\""},
      {R"({"dt": 0})", "\"dt\": must be a frame time"},
      {R"({"dt": -1})", "\"dt\""},
      {R"({"dt": 1e30})", "\"dt\""},
      {R"({"dt": "0.016"})", "\"dt\""},
      {R"({"dt": 0.05})", ""},
      {R"({"seed": -3})", "\"seed\""},
      {R"({"seed": "x"})", "\"seed\""},
      {R"({"seed": 1.5})", "\"seed\""},
      {R"({"stopOnLog": 3})", "\"stopOnLog\": must be a string"},
      {R"({"scene": ["Splash"]})", "\"scene\": must be a string"},
      {R"({"events": {}})", "\"events\": must be an array"},
      // Events: their time and their keys.
      {R"({"events": [3]})", "event 0 must be an object"},
      {R"({"events": [{"key": "Return"}]})", "event 0 needs \"at\""},
      {R"({"events": [{"at": "1", "key": "Return"}]})", "event 0, \"at\": must be a number"},
      {R"({"events": [{"at": -1, "key": "Return"}]})", "event 0 (at -1 s), \"at\""},
      {R"({"events": [{"at": 1}]})", "event 0 (at 1 s) does nothing"},
      {R"({"events": [{"at": 0, "click": "/A"}, {"at": 1, "kye": "Return"}]})",
       "event 1 (at 1 s): unknown key 'kye'"},
      {R"({"events": [{"at": 1, "down": true}]})", "\"down\": belongs beside \"key\""},
      {R"({"events": [{"at": 1, "x": 3, "click": "/A"}]})", "\"x\": belongs beside \"pointer\""},
      // Every verb with a value of the wrong type.
      {R"({"events": [{"at": 0, "key": 5}]})", "event 0 (at 0 s), \"key\": must be a string"},
      {R"({"events": [{"at": 0, "key": "Hyper"}]})", "\"key\": unknown key name \"Hyper\""},
      {R"({"events": [{"at": 0, "key": "Return", "down": 1}]})", "\"down\": must be true or false"},
      {R"({"events": [{"at": 0, "text": 7}]})", "\"text\": must be a string"},
      {R"({"events": [{"at": 0, "timeScale": "2"}]})", "\"timeScale\": must be a number"},
      {R"({"events": [{"at": 0, "timeScale": -1}]})", "\"timeScale\""},
      {R"({"events": [{"at": 0, "click": true}]})", "\"click\": must be a string"},
      {R"({"events": [{"at": 0, "pointer": "press"}]})", "\"pointer\": must be one of"},
      {R"({"events": [{"at": 0, "pointer": "down", "x": "1"}]})", "\"x\": must be a number"},
      {R"({"events": [{"at": 0, "pointer": "down", "y": null}]})", "\"y\": must be a number"},
      {R"({"events": [{"at": 0, "pointer": "down", "id": 1.5}]})", "\"id\": must be a whole"},
      {R"({"events": [{"at": 0, "pointer": "down", "id": 99}]})", "\"id\""},
      {R"({"events": [{"at": 0, "axis": "Gas"}]})", "\"axis\": must be one of"},
      {R"({"events": [{"at": 0, "axis": "Steer", "value": "1"}]})", "\"value\": must be a number"},
      {R"({"events": [{"at": 0, "axis": "Steer", "value": 5}]})", "\"value\""},
      {R"({"events": [{"at": 0, "prefs": 3}]})", "\"prefs\": must be an object"},
      {R"({"events": [{"at": 0, "prefs": {"Cash": [1]}}]})", "\"prefs/Cash\": must be a number"},
      {R"({"events": [{"at": 0, "prefs": {"Cash": 9999999999}}]})",
       "\"prefs/Cash\": must be a whole"},
      {R"({"events": [{"at": 0, "call": "str"}]})", "\"call\": must be an object"},
      {R"({"events": [{"at": 0, "call": {"target": 1, "op": "Pause"}}]})",
       "\"call/target\": must be a string"},
      {R"({"events": [{"at": 0, "call": {"target": "/A"}}]})", "\"call/op\": is missing"},
      {R"({"events": [{"at": 0, "call": {"target": "/A", "op": "P", "arg": [1]}}]})",
       "\"call/arg\": must be true, false, a number or a string"},
      {R"({"events": [{"at": 0, "call": {"target": "/A", "op": "P", "argh": 1}}]})",
       "\"call/argh\": is not a key of a call"},
      {R"({"events": [{"at": 0, "autopilot": "yes"}]})", "\"autopilot\": must be true or false"},
      {R"({"events": [{"at": 0, "expectLog": 1}]})", "\"expectLog\": must be a string"},
      {R"({"events": [{"at": 0, "expectScene": {}}]})", "\"expectScene\": must be a string"},
      {R"({"events": [{"at": 0, "waitScene": 3}]})", "\"waitScene\": must be a string"},
      {R"({"events": [{"at": 0, "waitScene": "A", "timeout": -1}]})", "\"timeout\": must be"},
      {R"({"events": [{"at": 0, "timeout": 5}]})", "belongs beside \"waitScene\""},
      {R"({"events": [{"at": 0, "screenshot": 2}]})", "\"screenshot\": must be a string"},
      {R"({"events": [{"at": 0, "screenshot": ""}]})", "\"screenshot\": needs a file name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    nlohmann::json s;
    std::string err = pc::parseScript(c.script, s);
    if (*c.error)
      EXPECT_THAT(err, ::testing::HasSubstr(c.error));
    else
      EXPECT_EQ(err, "");
  }
}

// A script that waits for a scene holds its own clock while the scene builds: the events after
// the wait keep their distance from it, and a scene that never comes stops the run.
TEST_F(GameFixture, WaitSceneHoldsTheScriptUntilTheSceneIsIn) {
  ASSERT_TRUE(engine.openScene("Splash"));
  nlohmann::json script;
  ASSERT_EQ(pc::parseScript(R"({"frames": 600, "events": [
                {"at": 0.1, "waitScene": "Selection"},
                {"at": 0.15, "expectScene": "Selection"}]})",
                            script),
            "");
  pc::RunResult r = pc::runScript(engine, script);
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.scene, "Selection");

  struct Case {
    const char* events;
    const char* error;
  };
  const Case cases[] = {
      {R"([{"at": 0, "waitScene": "Game Play", "timeout": 0.5}])",
       "\"waitScene\": scene \"Game Play\" not in after 0.5 s, in \"Selection\""},
      // The run's frames ran out while it waited.
      {R"([{"at": 0, "waitScene": "Game Play"}])", "scene \"Game Play\" never came"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.events);
    nlohmann::json s;
    ASSERT_EQ(pc::parseScript(std::string(R"({"frames": 60, "events": )") + c.events + "}", s), "");
    pc::RunResult failed = pc::runScript(engine, s);
    EXPECT_FALSE(failed.ok);
    EXPECT_THAT(failed.error, ::testing::HasSubstr(c.error));
  }
}

// What only the running game can tell stops the run as a script error, naming the event.
TEST_F(GameFixture, RunTimeScriptErrorsStopTheRun) {
  // Holds only the events array; the loop wraps it into a whole script of 60 frames.
  struct Case {
    const char* events;
    const char* error;
  };
  // These rows are well formed and fail only against the live scene: a missing operation or
  // object, or a screenshot on an engine without a window. In the third row the event at fault is
  // listed second, and the message has to give its own time, 0.1, not the 0.5 of the one before
  // it.
  const Case cases[] = {
      {R"([{"at": 0, "call": {"target": "/Canvas/Main Menu", "op": "NoSuchOp"}}])",
       "event 0 (at 0 s), \"call\": no operation 'NoSuchOp' on /Canvas/Main Menu"},
      {R"([{"at": 0, "call": {"target": "/Nowhere", "op": "Open"}}])", "'/Nowhere' not found"},
      {R"([{"at": 0.5, "expectScene": "Selection"}, {"at": 0.1, "click": "/Canvas/Nothing"}])",
       "at 0.1"},
      {R"([{"at": 0, "screenshot": "x.png"}])", "screenshots need a window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.events);
    // Reopened for each row, so a run that stopped halfway leaves nothing behind for the next.
    ASSERT_TRUE(engine.openScene("Selection"));
    nlohmann::json script;
    // Parsing has to succeed here, which proves that the error checked below comes from the run.
    ASSERT_EQ(pc::parseScript(std::string(R"({"frames": 60, "events": )") + c.events + "}", script),
              "");
    pc::RunResult r = pc::runScript(engine, script);
    EXPECT_FALSE(r.ok);
    EXPECT_THAT(r.error, ::testing::HasSubstr(c.error));
  }
  // A script that was never checked is checked before it runs.
  pc::RunResult r = pc::runScript(engine, nlohmann::json{{"frames", -1}});
  EXPECT_FALSE(r.ok);
  // Zero frames shows that the script was refused before the first step, not partway through.
  EXPECT_EQ(r.frames, 0u);
}

// The main menu's backdrop camera circles the showroom for good: all the way round (30 s), and from
// its first frames, it stays on the showroom's side of the hall's back wall, so the wall never
// stands between it and the turntable (it once hid the showroom for seconds at a time).
TEST_F(GameFixture, MainMenuBackdropKeepsTheShowroomInViewAllTheWayRound) {
  answerFirstRun();
  ASSERT_TRUE(engine.openScene("Selection"));
  pf::SceneObject* cam = engine.find("/Canvas/Main Menu/Backdrop Camera");
  pf::SceneObject* wall = engine.find("/Showroom/Back Wall");
  pf::SceneObject* floor = engine.find("/Showroom/Floor");
  ASSERT_TRUE(cam && wall && floor);
  pf::Vec3 n = wall->transform().rotation().forward();
  auto side = [&](pf::Vec3 p) { return pf::dot(p - wall->transform().position(), n); };
  float floorSide = side(floor->transform().position());
  ASSERT_NE(floorSide, 0);
  for (int f = 0; f < 60 * 31; ++f) {
    engine.step(1.0 / 60);
    float camSide = side(cam->transform().position());
    ASSERT_GT(camSide * floorSide, 0) << "behind the back wall at " << f / 60.0 << " s";
  }
}

TEST_F(GameFixture, MainMenuStoreBuysGoldWithCash) {
  Prefs::setInt("Cash", 1000);
  ASSERT_TRUE(engine.openScene("Selection"));
  frames(2);
  ASSERT_TRUE(engine.scriptClick("/Canvas/Main Menu/Store"));
  // Half a second for the store to open before its buttons are used.
  frames(30);
  ASSERT_TRUE(active("Canvas/Store"));
  ASSERT_TRUE(engine.scriptClick("/Canvas/Store/Card/Small Pack/Buy Button"));
  frames(1);
  // The small pack costs 100 Cash and gives 1 Gold, so 1000 becomes 900. That is too little for
  // the large pack tried next.
  EXPECT_EQ(Prefs::getInt("Cash", 0), 900);
  EXPECT_EQ(Prefs::getInt("Gold", 0), 1);
  // Too little Cash: nothing changes, the refusal dialogue opens.
  ASSERT_TRUE(engine.scriptClick("/Canvas/Store/Card/Large Pack/Buy Button"));
  frames(30);
  EXPECT_EQ(Prefs::getInt("Cash", 0), 900);
  EXPECT_TRUE(active("Canvas/Store/Insufficient Cash"));
}

// Level 1 from the grid three times on one data folder: slowly (more than half the time used, no
// damage: two stars), quickly (three stars, a better time) and slowly again. The store keeps the
// best of each and the grid shows it.
TEST_F(GameFixture, Level1SlowThenFastRaisesItsRecordAndASlowerRunLowersNothing) {
  auto drive = [&](double wait) {
    Prefs::setString("State", "LevelSelection");
    ASSERT_TRUE(engine.openScene("Selection"));
    frames(30);
    ASSERT_TRUE(engine.scriptClick("/Canvas/Level Selection/Pages/Page 1/Level 1"));
    ASSERT_TRUE(waitForScene("Game Play"));
    // Level 1's help panel takes the first press; the autopilot drives after it.
    frames(30);
    const char* help = "/Canvas/Help/Panel/Card/Got It";
    if (active(help)) engine.scriptClick(help);
    nlohmann::json script = {{"frames", int((wait + 40) * 60)},
                             {"stopOnLog", "Level ended: Complete"},
                             {"events", {{{"at", wait}, {"autopilot", true}}}}};
    ASSERT_EQ(pc::validateScript(script), "");
    pc::RunResult r = pc::runScript(engine, script);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_THAT(r.outcomes, ::testing::ElementsAre("Level ended: Complete"))
        << r.frames << " frames, scene " << r.scene << ", last line "
        << (pf::Log::lines().empty() ? "" : pf::Log::lines().back().text);
    frames(2);
  };
  struct Step {
    double wait;
    int earned, stored;
    bool newBest;
  };
  const Step steps[] = {{40, 2, 2, true}, {0, 3, 3, true}, {40, 2, 3, false}};
  int best = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.wait);
    drive(s.wait);
    auto* results = engine.findObjectOfType<LevelCompleteDialogue>();
    ASSERT_TRUE(results);
    EXPECT_EQ(results->stars, s.earned);
    EXPECT_EQ(active("/Canvas/Results/Card/New Best"), s.newBest);
    EXPECT_EQ(Prefs::getInt("Stars1", 0), s.stored);
    int ms = Prefs::getInt("BestTime1", 0);
    if (s.newBest) {
      EXPECT_TRUE(best == 0 || ms < best) << ms << " after " << best;
      best = ms;
    }
    EXPECT_EQ(ms, best);
  }
  EXPECT_LT(best, 45000);  // the quick run's time

  // The grid shows the record on level 1's button.
  Prefs::setString("State", "LevelSelection");
  ASSERT_TRUE(engine.openScene("Selection"));
  frames(3);
  const std::string tile = "/Canvas/Level Selection/Pages/Page 1/Level 1";
  char shown[16];
  EXPECT_EQ(engine.find(tile + "/Best Time")->get<pf::Text>()->text,
            progress::formatTime(best, shown));
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(engine.find(tile + "/Stars/Star " + std::to_string(i))->get<pf::Image>()->sprite,
              "Star");
}

// Every JSON file the game reads goes through one parser that refuses nesting past 64 levels with
// a clear line: a script value 100,000 deep once overflowed the stack when it was printed.
TEST(JsonDepth, EveryReaderRefusesDeepNestingWithOneLine) {
  auto deep = [](int n) { return std::string(n, '[') + "1" + std::string(n, ']'); };
  auto dir = std::filesystem::temp_directory_path() / ("pc-depth-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  struct Row {
    const char* reader;
    std::string (*read)(const std::string& text, const std::filesystem::path& dir);
  } rows[] = {
      {"script",
       [](const std::string& v, const std::filesystem::path&) {
         nlohmann::json s;
         return pc::parseScript(R"({"frames": 2, "events": [{"at": 0, "prefs": {"A": )" + v + "}}]}",
                                s);
       }},
      {"scene or level",
       [](const std::string& v, const std::filesystem::path&) {
         nlohmann::json out;
         std::string error;
         pf::parseJson(R"({"objects": )" + v + "}", "t.json", out, error);
         return error;
       }},
      {"ad settings",
       [](const std::string& v, const std::filesystem::path& d) {
         std::ofstream(d / "ads.json") << R"({"fillRate": )" + v + "}";
         pf::ads::SimConfig c;
         auto errors = pf::ads::loadSettingsFile(c, (d / "ads.json").string());
         return errors.empty() ? std::string() : errors[0];
       }},
      {"key bindings",
       [](const std::string& v, const std::filesystem::path&) {
         std::vector<std::string> problems;
         pf::KeyBindings::parse(R"({"Pause": )" + v + "}", &problems);
         return problems.empty() ? std::string() : problems[0];
       }},
      {"preferences",
       [](const std::string& v, const std::filesystem::path& d) {
         pf::Log::clear();
         std::filesystem::create_directories(d / "prefs");
         std::ofstream(d / "prefs" / "prefs.json") << R"({"A": {"int": )" + v + "}}";
         pf::Prefs::open((d / "prefs").string());
         std::string said;
         for (auto& l : pf::Log::lines())
           if (l.text.find("prefs.json") != std::string::npos) said = l.text;
         pf::Prefs::openInMemory();
         std::filesystem::remove_all(d / "prefs");
         return said;
       }},
  };
  pf::Log::setEcho(false);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reader);
    EXPECT_THAT(row.read(deep(100000), dir), ::testing::HasSubstr("nested more than 64 levels deep"));
    EXPECT_THAT(row.read(deep(60), dir), ::testing::Not(::testing::HasSubstr("nested")));
  }
  std::filesystem::remove_all(dir);
}

// A completion raises "UnlockedLevels" from what it means: a stored value below 0 counts as none,
// so the first raise stores 1 rather than adding 1 to -2147483648; the top stays at the top.
TEST(UnlockedLevels, ARaiseStartsFromTheValueItMeans) {
  pf::Prefs::openInMemory();
  struct Row {
    int stored, afterOne, afterTwo;
  } rows[] = {{INT32_MIN, 1, 2}, {-2, 1, 2}, {0, 1, 2}, {3, 4, 5}, {INT32_MAX, INT32_MAX, INT32_MAX}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.stored);
    pf::Prefs::setInt("UnlockedLevels", r.stored);
    LevelCompleteDialogue::raiseUnlockedLevels();
    EXPECT_EQ(pf::Prefs::getInt("UnlockedLevels", -9), r.afterOne);
    LevelCompleteDialogue::raiseUnlockedLevels();
    EXPECT_EQ(pf::Prefs::getInt("UnlockedLevels", -9), r.afterTwo);
  }
}
