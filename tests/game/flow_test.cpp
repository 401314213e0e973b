#include <nlohmann/json.hpp>

#include "app/runner.h"
#include "fixture.h"
#include "frontend/LevelLoader.h"
#include "platform/ui/controls.h"
#include "play/GameManager.h"

using pf::Prefs;

TEST_F(GameFixture, FreshInstallOpensTheMainMenu) {
  ASSERT_TRUE(engine.openScene("Splash"));
  ASSERT_TRUE(waitForScene("Selection"));
  frames(2);
  EXPECT_TRUE(active("Canvas/Main Menu"));
  EXPECT_FALSE(active("Canvas/Level Selection"));
  EXPECT_FALSE(active("Canvas/Vehicle Selection"));
  EXPECT_FALSE(active("Canvas/Mode Selection"));
}

TEST_F(GameFixture, StateLevelSelectionOpensTheLevelGrid) {
  Prefs::setString("State", "LevelSelection");
  ASSERT_TRUE(engine.openScene("Selection"));
  frames(2);
  EXPECT_TRUE(active("Canvas/Level Selection"));
  EXPECT_FALSE(active("Canvas/Main Menu"));
}

namespace {
// Watches the splash's bar from inside the scene, so the last frame before the swap is seen too.
struct BarWatch : pf::Behaviour {
  std::vector<float>* values = nullptr;
  void onLateFrame() override {
    if (auto* l = pf::Engine::current().findObjectOfType<LevelLoader>())
      if (l->slider && (values->empty() || values->back() != l->slider->value))
        values->push_back(l->slider->value);
  }
};
}  // namespace

TEST_F(GameFixture, SplashWaitsThenTheBarMovesToFull) {
  ASSERT_TRUE(engine.openScene("Splash"));
  std::vector<float> values;
  engine.createObject("watch")->addBehaviour<BarWatch>()->values = &values;
  frames(17);  // 0.28 s: not yet
  EXPECT_FALSE(active("Canvas/Loading"));
  for (int i = 0; i < 200 && engine.scene().name() != "Selection"; ++i) frames(1);
  ASSERT_EQ(engine.scene().name(), "Selection");
  ASSERT_GE(values.size(), 3u);
  EXPECT_EQ(values.back(), 1.0f);
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
}

TEST(LevelLoader, ShownProgressIsReportedOver09Clamped) {
  EXPECT_FLOAT_EQ(LevelLoader::shownProgress(0.45f), 0.5f);
  EXPECT_FLOAT_EQ(LevelLoader::shownProgress(0.9f), 1.0f);
  EXPECT_FLOAT_EQ(LevelLoader::shownProgress(1.0f), 1.0f);
  EXPECT_FLOAT_EQ(LevelLoader::shownProgress(0.0f), 0.0f);
}

TEST_F(GameFixture, MainMenuToGarageToLevelStartsPlayWithThatLevelAndVehicle) {
  Prefs::setInt("Cash", 2000);
  Prefs::setInt("UnlockedLevels", 3);
  ASSERT_TRUE(engine.openScene("Selection"));
  frames(2);
  // Return acts on release, not on press.
  engine.input().queueKey(pf::Key::Return, true);
  frames(1);
  EXPECT_TRUE(active("Canvas/Main Menu"));
  engine.input().queueKey(pf::Key::Return, false);
  frames(2);
  ASSERT_TRUE(active("Canvas/Vehicle Selection"));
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
  frames(1);
  click("Canvas/Level Selection/Pages/Page 1/Level 5");
  EXPECT_EQ(engine.scene().name(), "Selection");  // level 5 is locked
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
  ASSERT_TRUE(engine.openScene(script.value("scene", "Splash")));
  pc::RunResult r = pc::runScript(engine, script);
  EXPECT_TRUE(r.ok) << r.error;
  // Menus, a real drive into the bay of level 1, the results, and back to the level grid.
  EXPECT_THAT(r.outcomes, ::testing::ElementsAre("Level ended: Complete"));
  EXPECT_EQ(r.scene, "Selection");
  EXPECT_EQ(Prefs::getInt("UnlockedLevels", 0), 2);
  EXPECT_EQ(Prefs::getString("State"), "LevelSelection");
  EXPECT_GT(Prefs::getInt("Cash", 0), 0);
}

TEST(Runner, ScriptErrorsAreReported) {
  nlohmann::json s;
  EXPECT_NE(pc::parseScript("{", s), "");
  EXPECT_NE(pc::parseScript(R"({"events": [{"at": 1, "kye": "Return"}]})", s), "");
  EXPECT_NE(pc::parseScript(R"({"events": [{"key": "Return"}]})", s), "");
  EXPECT_NE(pc::parseScript(R"({"events": [{"at": 0, "key": "Hyper"}]})", s), "");
  EXPECT_EQ(pc::parseScript(R"({"frames": 5, "events": [{"at": 0, "key": "Return"}]})", s), "");
}

TEST_F(GameFixture, MainMenuStoreBuysGoldWithCash) {
  Prefs::setInt("Cash", 1000);
  ASSERT_TRUE(engine.openScene("Selection"));
  frames(2);
  ASSERT_TRUE(engine.scriptClick("/Canvas/Main Menu/Store"));
  frames(30);
  ASSERT_TRUE(active("Canvas/Store"));
  ASSERT_TRUE(engine.scriptClick("/Canvas/Store/Card/Small Pack/Buy Button"));
  frames(1);
  EXPECT_EQ(Prefs::getInt("Cash", 0), 900);
  EXPECT_EQ(Prefs::getInt("Gold", 0), 1);
  // Too little Cash: nothing changes, the refusal dialogue opens.
  ASSERT_TRUE(engine.scriptClick("/Canvas/Store/Card/Large Pack/Buy Button"));
  frames(30);
  EXPECT_EQ(Prefs::getInt("Cash", 0), 900);
  EXPECT_TRUE(active("Canvas/Store/Insufficient Cash"));
}
