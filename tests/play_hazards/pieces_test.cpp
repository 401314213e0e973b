// The level pieces for checkpoints, the finish, game-over zones and hurdles, and the HUD and skip
// panel files, loaded the way the play scene loads them.
#include <filesystem>
#include <fstream>

#include "platform/engine/scene_loader.h"
#include "play/FinishLine.h"
#include "play_fixture.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct PieceFixture : ::testing::Test {
  fs::path dir =
      fs::temp_directory_path() /
      ("pc-pieces-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  void SetUp() override {
    pf::Log::setEcho(false);
    fs::create_directories(dir);
    fs::create_directory_symlink(fs::path(PC_SOURCE_DIR) / "content" / "ui", dir / "ui");
  }
  void TearDown() override { fs::remove_all(dir); }
  void write(const std::string& file, const json& j) { std::ofstream(dir / file) << j.dump(1); }
  std::vector<std::string> validate(const json& objects) {
    write("t.json", {{"objects", objects}});
    return pf::validateSceneFile("T", "t.json", dir.string());
  }
};

json piece(const std::string& kind, json params = json::object()) {
  params["template"] = "piece:" + kind;
  return params;
}

std::string expandError(const std::string& kind, json params) {
  params["template"] = "piece:" + kind;
  std::vector<std::string> errs;
  pf::PieceReader r(params, "t.json", "", errs);
  pf::SceneTemplates::run("piece:" + kind, r, "");
  r.finish();
  return errs.empty() ? "" : errs[0];
}

TEST_F(PieceFixture, EveryPieceLoadsWithItsBehaviourAndTag) {
  json objects = {
      {{"name", "GameManager"}, {"components", {{{"type", "GameManager"}}}}},
      piece("checkpoint",
            {{"gates", {{{"position", {0, 1.5, 20}}}, {{"position", {5, 1.5, 40}}}}}}),
      piece("finishLine", {{"position", {0, 1.5, 60}}}),
      piece("gameOverZone", {{"look", "water"}, {"position", {20, -0.5, 0}}}),
      piece("gameOverZone", {{"name", "Edge"}, {"position", {0, -5, 0}}, {"size", {200, 2, 200}}}),
      piece("hurdle", {{"look", "cone"}, {"position", {1, 0.4, 10}}}),
      piece("hurdle", {{"look", "barrel"}, {"position", {2, 0.5, 12}}}),
      piece("hurdle", {{"look", "barrier"}, {"position", {3, 0.5, 14}}})};
  EXPECT_THAT(validate(objects), ::testing::IsEmpty());

  pf::Engine engine{pf::EngineOptions{dir.string(), "", true}};
  engine.registerScene("T", {"t.json", {}});
  ASSERT_TRUE(engine.openScene("T"));
  pf::Scene& s = engine.scene();
  ASSERT_TRUE(s.find("/CheckPoints"));
  EXPECT_TRUE(s.find("/CheckPoints")->get<CheckPointManager>());
  EXPECT_EQ(s.find("/CheckPoints")->getAllInChildren<CheckPoint>().size(), 2u);
  EXPECT_EQ(s.find("/FinishLine")->get<FinishLine>()->gameManager.get(),
            s.find("/GameManager")->get<GameManager>());
  EXPECT_EQ(s.find("/Water")->tag(), "GameOver");
  EXPECT_EQ(s.find("/Edge")->tag(), "GameOver");
  for (const char* h : {"/Cone", "/Barrel", "/Barrier"}) {
    ASSERT_TRUE(s.find(h)) << h;
    EXPECT_EQ(s.find(h)->tag(), "Hurdle");
    EXPECT_TRUE(s.find(h)->get<Hurdle>()) << h;
  }
  engine.step(1.0 / 60);
  EXPECT_EQ(s.find("/CheckPoints")->get<CheckPointManager>()->totalCheckPoints, 2);
}

TEST_F(PieceFixture, BadPieceParametersAreReported) {
  EXPECT_THAT(expandError("hurdle", {{"look", "tyre"}}),
              ::testing::HasSubstr("/look: unknown value"));
  EXPECT_THAT(expandError("gameOverZone", {{"look", "lava"}}),
              ::testing::HasSubstr("/look: unknown value"));
  EXPECT_THAT(expandError("checkpoint", {{"gates", 3}}), ::testing::HasSubstr("gates"));
  EXPECT_THAT(expandError("checkpoint", {{"gates", {{{"posiiton", {0, 0, 0}}}}}}),
              ::testing::HasSubstr("posiiton"));
  EXPECT_THAT(expandError("finishLine", {{"colour", "#fff"}}), ::testing::HasSubstr("colour"));
  // A dangling controller path is refused by the loader with the file and place.
  auto errors = validate(json::array({piece("finishLine", {{"gameManager", "/Nobody"}})}));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], ::testing::HasSubstr("/Nobody"));
}

TEST_F(PieceFixture, HudAndSkipPanelFilesWireTheirLabelsAndButton) {
  json objects = {
      {{"name", "Canvas"},
       {"components", {{{"type", "Canvas"}}}},
       {"children", {{{"include", "ui/hud.json"}}, {{"include", "ui/skip_dialogue.json"}}}}}};
  ASSERT_THAT(validate(objects), ::testing::IsEmpty());
  pf::Engine engine{pf::EngineOptions{dir.string(), "", true}};
  engine.registerScene("T", {"t.json", {}});
  ASSERT_TRUE(engine.openScene("T"));
  auto* hud = engine.findObjectOfType<UiManager>();
  ASSERT_TRUE(hud);
  for (auto* t :
       {&hud->timeText, &hud->healthText, &hud->scoreText, &hud->earningText, &hud->checkPointText})
    EXPECT_TRUE(*t);
  EXPECT_TRUE(hud->resetButton);
  auto* skip = engine.findObjectOfType<SkipDialogue>();
  ASSERT_TRUE(skip);
  ASSERT_TRUE(skip->dialogue);
  EXPECT_FALSE(skip->dialogue->activeSelf());  // hidden until an overview
  ASSERT_TRUE(skip->skipButton);
  EXPECT_TRUE(skip->skipButton->get<pf::Button>());
}

}  // namespace
