// The level pieces for checkpoints, the finish, game-over zones and hurdles, and the HUD and skip
// panel files, loaded the way the play scene loads them.
#include <filesystem>
#include <unistd.h>
#include <fstream>

#include "platform/engine/clip_player.h"
#include "platform/engine/scene_loader.h"
#include "game/play/FinishLine.h"
#include "play_fixture.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Each test writes its own scene as t.json into a private folder, then validates it and may open
// it in an engine.
struct PieceFixture : ::testing::Test {
  fs::path dir =
      fs::temp_directory_path() /
      ("pc-pieces-" + std::to_string(::getpid()) + "-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  void SetUp() override {
    pf::Log::setEcho(false);
    fs::create_directories(dir);
    // Links the real UI files into the folder, so "ui/hud.json" is tested as shipped. remove_all
    // in TearDown deletes the link itself and does not follow it into the source tree.
    fs::create_directory_symlink(fs::path(PC_SOURCE_DIR) / "content" / "ui", dir / "ui");
  }
  void TearDown() override { fs::remove_all(dir); }
  void write(const std::string& file, const json& j) { std::ofstream(dir / file) << j.dump(1); }
  // The scene file stays on disk afterwards. The tests that open scene "T" rely on this, so
  // validate() must run before openScene().
  std::vector<std::string> validate(const json& objects) {
    write("t.json", {{"objects", objects}});
    return pf::validateSceneFile("T", "t.json", dir.string());
  }
};

json piece(const std::string& kind, json params = json::object()) {
  params["template"] = "piece:" + kind;
  return params;
}

// Expands one piece directly, without a scene, and returns its first error or an empty text if
// there is none. The reader adds to errs by reference, so errs is read only after run() and
// finish(). References to other objects need a scene, which is why the dangling path further down
// goes through validate().
std::string expandError(const std::string& kind, json params) {
  params["template"] = "piece:" + kind;
  std::vector<std::string> errs;
  pf::PieceReader r(params, "t.json", "", errs);
  pf::SceneTemplates::run("piece:" + kind, r, "");
  r.finish();
  return errs.empty() ? "" : errs[0];
}

TEST_F(PieceFixture, EveryPieceLoadsWithItsBehaviourAndTag) {
  // The brace depth matters: nlohmann's json turns a list into an object when every element is a
  // pair starting with a string, and into an array otherwise. So "gates" is an array of two
  // objects, each with a "position".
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
  // The piece was given no gameManager, so this checks that it finds the controller at
  // "/GameManager" by default.
  EXPECT_EQ(s.find("/FinishLine")->get<FinishLine>()->gameManager.get(),
            s.find("/GameManager")->get<GameManager>());
  // "Water", like the cone, barrel and barrier below, gets its object name from its look; "Edge"
  // has no look and is named by hand, but must carry the same tag.
  EXPECT_EQ(s.find("/Water")->tag(), "GameOver");
  EXPECT_EQ(s.find("/Edge")->tag(), "GameOver");
  for (const char* h : {"/Cone", "/Barrel", "/Barrier"}) {
    ASSERT_TRUE(s.find(h)) << h;
    EXPECT_EQ(s.find(h)->tag(), "Hurdle");
    EXPECT_TRUE(s.find(h)->get<Hurdle>()) << h;
  }
  // The counter counts its gates in its start hook, so one frame has to run before the total can
  // be read.
  engine.step(1.0 / 60);
  EXPECT_EQ(s.find("/CheckPoints")->get<CheckPointManager>()->totalCheckPoints, 2);
}

TEST_F(PieceFixture, BadPieceParametersAreReported) {
  EXPECT_THAT(expandError("hurdle", {{"look", "tyre"}}),
              ::testing::HasSubstr("/look: unknown value"));
  EXPECT_THAT(expandError("gameOverZone", {{"look", "lava"}}),
              ::testing::HasSubstr("/look: unknown value"));
  EXPECT_THAT(expandError("checkpoint", {{"gates", 3}}), ::testing::HasSubstr("gates"));
  // The misspelt key sits inside a gate, so the check must reach nested objects and not just the
  // piece's own keys.
  EXPECT_THAT(expandError("checkpoint", {{"gates", {{{"posiiton", {0, 0, 0}}}}}}),
              ::testing::HasSubstr("posiiton"));
  EXPECT_THAT(expandError("finishLine", {{"colour", "#fff"}}), ::testing::HasSubstr("colour"));
  // A dangling controller path is refused by the loader with the file and place.
  auto errors = validate(json::array({piece("finishLine", {{"gameManager", "/Nobody"}})}));
  // Exactly one error: the same dangling path must not be reported twice.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], ::testing::HasSubstr("/Nobody"));
}

// A shuttling hurdle waits at each end, crosses in its set time, and keeps going round; it is a
// hurdle like any other, and its round is a clip that can be read to time a crossing.
TEST_F(PieceFixture, MovingHurdleShuttlesBetweenItsEnds) {
  // One round lasts 6 s: 1 s pause at x = -4, 2 s across, 1 s pause at x = 4 and 2 s back.
  json objects = {piece("movingHurdle", {{"name", "Sweeper"},
                                         {"from", {-4, 0, 10}},
                                         {"to", {4, 0, 10}},
                                         {"seconds", 2},
                                         {"pause", 1}})};
  ASSERT_THAT(validate(objects), ::testing::IsEmpty());
  pf::Engine engine{pf::EngineOptions{dir.string(), "", true}};
  engine.registerScene("T", {"t.json", {}});
  ASSERT_TRUE(engine.openScene("T"));
  pf::SceneObject* h = engine.scene().find("/Sweeper/Hurdle");
  ASSERT_TRUE(h);
  EXPECT_EQ(h->tag(), "Hurdle");
  EXPECT_TRUE(h->get<Hurdle>());
  auto x = [&] { return h->transform().position().x; };
  // Converts seconds to whole frames at 60 per second, so 0.5 s is 30 steps. Rounding keeps a
  // product just under a whole number from losing a frame.
  auto run = [&](float seconds) {
    for (int f = 0; f < int(std::lround(seconds * 60)); ++f) engine.step(1.0 / 60);
  };
  // (time since start, x): the pause at "from", half way, the far end, the pause there, home.
  const std::pair<float, float> rows[] = {{0.5f, -4}, {2.0f, 0},  {3.0f, 4}, {4.0f, 4},
                                          {5.0f, 0},  {6.0f, -4}, {8.0f, 0}};
  float now = 0;
  // Times in the table count from the start, so only the difference is run: 30 frames to 0.5 s,
  // then 90 more to 2.0 s. The rows must stay in ascending order. The hurdle covers 8 m in 2 s,
  // about 0.07 m a frame on average, so the tolerance allows for roughly two frames.
  for (auto [t, want] : rows) {
    run(t - now);
    now = t;
    EXPECT_NEAR(x(), want, 0.15f) << "at " << t << " s";
  }
  pf::ClipPlayer* clip = h->get<pf::ClipPlayer>();
  ASSERT_TRUE(clip);
  EXPECT_TRUE(clip->isPlaying("Patrol"));
  // The clip time wraps at the end of each round: 8 - 6 = 2 s, which is the middle of the first
  // crossing and agrees with the last row's x = 0.
  EXPECT_NEAR(clip->clipTime(), 2.0f, 0.05f);  // 8 s into a 6 s round

  EXPECT_THAT(expandError("movingHurdle", {{"from", {0, 0, 0}}}), ::testing::HasSubstr("to"));
  // These ends are 0.2 m apart, below the 0.5 m that the message names.
  EXPECT_THAT(expandError("movingHurdle", {{"from", {1, 0, 1}}, {"to", {1.2, 0, 1}}}),
              ::testing::HasSubstr("0.5 m"));
  EXPECT_THAT(expandError("movingHurdle", {{"from", {0, 0, 0}}, {"to", {5, 0, 0}}, {"seconds", 0}}),
              ::testing::HasSubstr("seconds"));
}

TEST_F(PieceFixture, HudAndSkipPanelFilesWireTheirLabelsAndButton) {
  json objects = {
      {{"name", "Canvas"},
       {"components", {{{"type", "Canvas"}}}},
       {"children", {{{"include", "ui/hud.json"}}, {{"include", "ui/skip_dialogue.json"}}}}},
      {{"name", "Player Marker"}}};
  ASSERT_THAT(validate(objects), ::testing::IsEmpty());
  pf::Engine engine{pf::EngineOptions{dir.string(), "", true}};
  engine.registerScene("T", {"t.json", {}});
  ASSERT_TRUE(engine.openScene("T"));
  auto* hud = engine.findObjectOfType<UiManager>();
  ASSERT_TRUE(hud);
  // Loops over the addresses of the label references, so the HUD's own fields are tested. A label
  // left unwired would not fail at run time, as the counter skips a missing one, so it has to be
  // caught here.
  for (auto* t :
       {&hud->timeText, &hud->healthText, &hud->scoreText, &hud->earningText, &hud->checkPointText})
    EXPECT_TRUE(*t);
  EXPECT_TRUE(hud->resetButton);
  auto* skip = engine.findObjectOfType<SkipDialogue>();
  ASSERT_TRUE(skip);
  // Checked with ASSERT because the next line dereferences it.
  ASSERT_TRUE(skip->dialogue);
  EXPECT_FALSE(skip->dialogue->activeSelf());  // hidden until an overview
  ASSERT_TRUE(skip->skipButton);
  EXPECT_TRUE(skip->skipButton->get<pf::Button>());
}

}  // namespace
