// The shipped results, pause and store panels: they load cleanly into a small scene and their
// buttons reach the operations they name.
#include <filesystem>
#include <fstream>

#include "game/economy/EconomyManager.h"
#include "fixture.h"
#include "platform/engine/scene_loader.h"
#include "platform/store/prefs.h"
#include "platform/ui/controls.h"
#include "game/play/GameManager.h"
#include "game/play/LevelCompleteDialogue.h"
#include "game/ui/Dialogue.h"

namespace fs = std::filesystem;
using pf::Prefs;
using results_test::Game;

// Builds a temporary content folder whose one scene pulls in the shipped panels by include, then
// drives them as a player would. Tests open that scene, find objects by their path, click buttons
// and step frames. They judge the outcome by stored preferences, active flags, label texts and the
// time scale. Preferences have to be set before the scene opens, since the wallet and the level
// are read from them as play starts.
struct PanelsTest : Game {
  fs::path content = dataDir / "content";

  // A content folder holding a test scene next to the game's own ui/ panels.
  void SetUp() override {
    // Has to come first: it wipes the data folder, and the content folder lies inside it.
    Game::SetUp();
    fs::create_directories(content / "scenes");
    // A link rather than a copy, so the tests read the real panel files. Removing the data folder
    // afterwards deletes the link and not what it points to.
    fs::create_directory_symlink(fs::path(PC_SOURCE_DIR) / "content" / "ui", content / "ui");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anything loads it. Level 1's 75 seconds and 250 earning are the figures the results
    // test relies on.
    std::ofstream(content / "scenes" / "panels.json") << R"({"objects": [
      {"name": "GameManager", "components": [{"type": "GameManager", "levelCompleteDialogue": "/Canvas/Results",
        "PauseDialogue": "/Canvas/Pause Dialogue", "Vehicles": ["/Car"], "Levels": ["/Level 1", "/Level 2"]}]},
      {"name": "Car", "active": false},
      {"name": "Economy", "components": [{"type": "EconomyManager"}]},
      {"name": "Level 1", "active": false, "components": [{"type": "LevelManager", "levelNo": 1,
        "levelTotalTime": 75, "levelClearEarning": 250}]},
      {"name": "Level 2", "active": false, "components": [{"type": "LevelManager", "levelNo": 2}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
        {"include": "ui/results.json"}, {"include": "ui/pause.json"}, {"include": "ui/store.json"},
        {"include": "ui/options.json"}]}
    ]})";
    // The engine built by the base setup has no content folder, so it is replaced. Scenes are
    // registered afterwards because they belong to the new engine.
    boot(content.string());
    engine->registerScene("Panels", {"scenes/panels.json", {}});
    engine->registerScene("Game Play", {"scenes/panels.json", {}});  // what Restart loads
  }
  // A missing object is reported but does not stop the test, and null is returned, so a caller
  // that dereferences the result at once crashes after the message.
  pf::SceneObject* at(const char* path) {
    pf::SceneObject* o = engine->find(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  // The assertions end this helper and not the test that called it. No frame is run here, so a
  // caller waiting for a delayed effect must step the engine itself.
  void click(const char* path) {
    pf::SceneObject* o = at(path);
    ASSERT_NE(o, nullptr);
    ASSERT_NE(o->get<pf::Button>(), nullptr) << path;
    o->get<pf::Button>()->click();
  }
};

TEST_F(PanelsTest, PanelsLoadWithoutErrors) {
  // Comparing with an empty list makes a failure print the problems found.
  EXPECT_EQ(pf::validateSceneFile("Panels", "scenes/panels.json", content.string()),
            std::vector<std::string>{});
  ASSERT_TRUE(engine->openScene("Panels"));
  for (const char* p : {"/Canvas/Results", "/Canvas/Pause Dialogue", "/Canvas/Store"})
    EXPECT_FALSE(at(p)->activeSelf()) << p << " starts closed";
}

TEST_F(PanelsTest, ResultsPanelShowsTheLevelAndItsButtonsLeaveTheScene) {
  Prefs::setInt("Level", 1);
  Prefs::setInt("Cash", 40);
  ASSERT_TRUE(engine->openScene("Panels"));
  frames(1);
  auto* gm = at("/GameManager")->get<GameManager>();
  // One frame comes off the clock first, leaving about 30.48 of 75 seconds. The 44.52 used count
  // as 45, shown as 0 minutes and 45 seconds.
  gm->time = 30.5f;
  gm->levelComplete = true;
  // Covers the frame that ends the level, the panel's start hook and the 24 frames of counting.
  frames(30);

  EXPECT_TRUE(at("/Canvas/Results")->activeInHierarchy());
  EXPECT_TRUE(at("/Canvas/Results/Card/Complete Banner")->activeSelf());
  EXPECT_FALSE(at("/Canvas/Results/Card/Fail Banner")->activeSelf());
  auto text = [&](const char* p) { return at(p)->get<pf::Text>()->text; };
  EXPECT_EQ(text("/Canvas/Results/Card/Level/Number"), "1");
  EXPECT_EQ(text("/Canvas/Results/Card/Time/Minutes"), "0");
  EXPECT_EQ(text("/Canvas/Results/Card/Time/Seconds"), "45");
  EXPECT_EQ(text("/Canvas/Results/Card/Earning/Value"), "250");
  // Taken from the panel because the bonus is 45 or 90 at random, making the total 295 or 340.
  int total = at("/Canvas/Results")->get<LevelCompleteDialogue>()->total;
  EXPECT_EQ(text("/Canvas/Results/Card/Total/Value"), std::to_string(total));
  EXPECT_EQ(Prefs::getInt("Cash", 0), 40 + total);

  click("/Canvas/Results/Card/Home Button");
  EXPECT_EQ(Prefs::getString("State"), "MainMenu");
  // No frame has run since the Home click, so the panel is still there to be clicked.
  click("/Canvas/Results/Card/Next Button");
  EXPECT_EQ(Prefs::getString("State"), "LevelSelection");
  // Next has just written this key; without the reset, the check after Restart would read that old
  // value.
  Prefs::setString("State", "");
  click("/Canvas/Results/Card/Restart Button");
  frames(1);  // the play scene loads again
  EXPECT_EQ(Prefs::getString("State"), "");
  // Looked up again by path, since the reload replaced the scene's objects; gm must not be used
  // from here on.
  EXPECT_FALSE(at("/Canvas/Results")->activeSelf()) << "a fresh play scene";
}

TEST_F(PanelsTest, PauseButtonsResumeAndLeave) {
  ASSERT_TRUE(engine->openScene("Panels"));
  frames(1);
  at("/GameManager")->get<GameManager>()->Pause();
  EXPECT_TRUE(at("/Canvas/Pause Dialogue")->activeSelf());
  click("/Canvas/Pause Dialogue/Card/Resume Button");
  EXPECT_FALSE(at("/Canvas/Pause Dialogue")->activeSelf());
  EXPECT_EQ(engine->timeScale(), 1);
  for (const char* b : {"Restart Button", "Home Button"})
    EXPECT_NE(at((std::string("/Canvas/Pause Dialogue/Card/") + b).c_str()), nullptr);
  // Pauses a second time so that Home is tried from a paused game; leaving must bring the time
  // scale back to 1 just as resuming does.
  at("/GameManager")->get<GameManager>()->Pause();
  click("/Canvas/Pause Dialogue/Card/Home Button");
  EXPECT_EQ(Prefs::getString("State"), "MainMenu");
  EXPECT_EQ(engine->timeScale(), 1);
}

TEST_F(PanelsTest, StoreBuysGoldOrSaysThereIsTooLittleCash) {
  // Enough for the 500 pack once: 100 remain, too little for the 1200 one.
  Prefs::setInt("Cash", 600);
  ASSERT_TRUE(engine->openScene("Panels"));
  frames(1);
  at("/Canvas/Store")->get<Dialogue>()->ShowDialogue();
  frames(1);

  click("/Canvas/Store/Card/Medium Pack/Buy Button");  // 500 Cash, 5 Gold
  EXPECT_EQ(Prefs::getInt("Cash", 0), 100);
  EXPECT_EQ(Prefs::getInt("Gold", 0), 5);
  EXPECT_FALSE(at("/Canvas/Store/Insufficient Cash")->activeSelf());

  click("/Canvas/Store/Card/Large Pack/Buy Button");  // 1200: refused
  EXPECT_EQ(Prefs::getInt("Cash", 0), 100);
  EXPECT_TRUE(at("/Canvas/Store/Insufficient Cash")->activeSelf());
  click("/Canvas/Store/Insufficient Cash/Card/OK Button");
  // 12 frames are 0.2 s, enough for the delayed hide to have happened.
  frames(12);
  EXPECT_FALSE(at("/Canvas/Store/Insufficient Cash")->activeSelf());

  click("/Canvas/Store/Card/Close Button");
  frames(12);
  EXPECT_FALSE(at("/Canvas/Store")->activeSelf());
}

// The store's transitions: the opening clip runs on real time, so the store opens while the game
// is paused; the closing clip and the hide delay run on scaled time, so a store closed while
// paused stays on screen as it was until time runs again.
TEST_F(PanelsTest, StoreOpensWhilePausedAndItsClosingWaitsForTime) {
  ASSERT_TRUE(engine->openScene("Panels"));
  pf::SceneObject* store = at("/Canvas/Store");
  pf::SceneObject* card = at("/Canvas/Store/Card");
  auto* backdrop = store->get<pf::Image>();
  frames(1);
  engine->setTimeScale(0);
  store->get<Dialogue>()->ShowDialogue();
  // Checked before any frame runs: the opening pose must be set by the call itself, or the card
  // would flash at full size.
  EXPECT_FLOAT_EQ(card->transform().localScale().x, 0.85f);
  EXPECT_FLOAT_EQ(backdrop->color.a, 0);
  // 5 frames are 0.083 s, a little over half of the 0.15 s clip, so the scale must lie strictly
  // between its ends.
  frames(5);
  float mid = card->transform().localScale().x;
  EXPECT_GT(mid, 0.85f);
  EXPECT_LT(mid, 1.0f);
  frames(5);  // past the 0.15 s clip
  EXPECT_FLOAT_EQ(card->transform().localScale().x, 1);
  EXPECT_NEAR(backdrop->color.a, 0.69f, 1e-3);

  store->get<Dialogue>()->HideDialogue();
  // A full second of real time, in which neither the closing clip nor the hide delay may advance.
  frames(60);
  EXPECT_TRUE(store->activeSelf());
  EXPECT_FLOAT_EQ(card->transform().localScale().x, 1) << "paused: the closing clip holds";
  engine->setTimeScale(1);
  // The first 0.083 s of scaled time since closing: the card is shrinking but the hide is not due
  // yet. The next 5 frames pass it.
  frames(5);
  EXPECT_LT(card->transform().localScale().x, 1);
  EXPECT_TRUE(store->activeSelf());
  frames(5);
  EXPECT_FALSE(store->activeSelf());

  // The closing clip left the card shrunk, so reopening must set the starting pose again and still
  // end at full size.
  store->get<Dialogue>()->ShowDialogue();  // opens again from its closed pose
  EXPECT_FLOAT_EQ(card->transform().localScale().x, 0.85f);
  frames(10);
  EXPECT_FLOAT_EQ(card->transform().localScale().x, 1);
}
