// The mechanism and vehicle pieces load through the scene loader with every reference resolved,
// and bad pieces are refused with a line that says what is wrong.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "game/vehicles/Forklifter.h"
#include "game/vehicles/MoveableCar.h"
#include "game/vehicles/PlayerCarTriger.h"
#include "game/vehicles/RotatingDisc.h"
#include "game/vehicles/SwitchVehicle.h"
#include "game/vehicles/VerticalLift.h"
#include "tests/mechanisms/fixture.h"

namespace {

namespace fs = std::filesystem;

// Each test writes its pieces into one scene file in a scratch folder, opens that file as scene
// "T" and judges the result by the objects found or by the log text. The folder exists only
// between SetUp and TearDown.
struct Pieces : ::testing::Test {
  // The process id keeps test programs running at the same time out of each other's folder. Tests
  // within one process share the path, which works because TearDown removes the folder and the
  // next SetUp makes it again.
  fs::path dir = fs::temp_directory_path() / ("pc_mech_pieces_" + std::to_string(::getpid()));
  void SetUp() override {
    // The log belongs to the whole process, so lines from an earlier test would otherwise turn up
    // in log().
    pf::Log::clear();
    pf::Log::setEcho(false);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Splices pieces, a comma-separated list of JSON objects, into the children of "Pieces". That
  // object comes second, after GameManager, so the first piece is /objects/1/children/0 in loader
  // messages, while engine.find reaches it by name under /Pieces. Returns whether the scene
  // opened.
  bool load(pf::Engine& engine, const std::string& pieces) {
    // The stream is a temporary that closes at the end of this statement, so the whole file is on
    // disk before openScene reads it. Opening it also empties the file, so repeated calls in one
    // test don't mix their scenes.
    std::ofstream(dir / "scene.json")
        << R"({"objects": [{"name": "GameManager", "components": [{"type": "GameManager"}]},
                           {"name": "Pieces", "children": [)"
        << pieces << "]}]}";
    engine.registerScene("T", {"scene.json", {}});
    return engine.openScene("T");
  }
  std::string log() const {
    std::string s;
    for (auto& l : pf::Log::lines()) s += l.text + "\n";
    return s;
  }
};

TEST_F(Pieces, EveryPieceLoadsWiredUp) {
  pf::Engine engine{pf::EngineOptions{dir.string(), "", true}};
  pf::installVehicles(engine);
  ASSERT_TRUE(load(engine, R"(
    {"template": "piece:elevator", "position": [0, 0, 0]},
    {"template": "piece:lift", "position": [10, 0, 0], "start": "Mid"},
    {"template": "piece:turntable", "position": [20, 0, 0]},
    {"template": "piece:barrier", "position": [30, 0, 0]},
    {"template": "piece:forklift", "position": [40, 0, 0], "zone": {"position": [36, 0, 0]},
     "returnZone": {"position": [40, 0, 10]}},
    {"template": "piece:standingCar", "model": "van", "position": [50, 0, 0],
     "zone": {"position": [46, 0, 0]}, "returnZone": {"position": [50, 0, 10]}},
    {"template": "piece:pallet", "position": [40, 0, 3]})"))
      << log();
  auto* lift = engine.findObjectOfType<VerticalLift>();
  ASSERT_TRUE(lift && lift->liftUpButton && lift->liftDownButton && lift->liftAnimation);
  EXPECT_EQ(lift->liftPosition, VerticalLift::LiftPosition::Mid);
  EXPECT_NEAR(lift->liftAnimation->transform().position().y, 2, 1e-4f) << "starts half way up";
  auto* disc = engine.findObjectOfType<RotatingDisc>();
  ASSERT_TRUE(disc && disc->gameManager && disc->animation);
  // The forklift entry gives no name, so this path relies on the template naming its object
  // "Forklift".
  auto* fork = engine.find("/Pieces/Forklift/Vehicle")->get<Forklifter>();
  ASSERT_TRUE(fork && fork->lifter && fork->lifterSlider && fork->forklifterControls);
  // The forklift and the standing car bring one zone each. Counting them keeps the loop from
  // passing when it finds no zones at all.
  int cars = 0;
  for (auto* z : engine.findObjectsOfType<PlayerCarTriger>()) {
    ASSERT_TRUE(z->moveableCar && z->parkingBorder);
    EXPECT_TRUE(z->moveableCar->SwitchButton);
    ++cars;
  }
  EXPECT_EQ(cars, 2);
}

// A standing car with its own button: the zone behind it offers TAKE OVER (not the shared SWITCH),
// and the button takes the player into the car.
TEST_F(Pieces, StandingCarWithItsOwnButtonTakesThePlayerIn) {
  pf::Engine engine{pf::EngineOptions{dir.string(), "", true}};
  pf::installVehicles(engine);
  ASSERT_TRUE(load(engine, R"(
    {"template": "piece:standingCar", "name": "Van", "model": "van", "position": [0, 0, 10],
     "zone": {"position": [0, 0, 0]}, "returnZone": {"position": [8, 0, 10]}, "ownButton": true})"))
      << log();
  // A few frames run first, so the button's hidden state is checked in a running scene and not
  // just after loading.
  for (int i = 0; i < 3; ++i) engine.step(1.0 / 60);
  EXPECT_FALSE(engine.findObjectOfType<PlayerCarTriger>());
  auto* zone = engine.find("/Pieces/Van/Player Zone")->get<SwitchVehicle>();
  ASSERT_TRUE(zone && zone->switchCarButton);
  pf::SceneObject* takeOver = engine.find("/Pieces/Van/Switch Controls/Take Over Button");
  // Compares object identity, so a different button wired to the zone would fail here.
  ASSERT_EQ(zone->switchCarButton.get(), takeOver);
  EXPECT_FALSE(takeOver->activeSelf()) << "hidden until the player's car stands in the zone";
  auto* van = engine.find("/Pieces/Van/Vehicle")->get<pf::VehicleController>();
  ASSERT_FALSE(van->controlEnabled);
  // Shown by hand, since no car drives into the zone in this test.
  takeOver->setActive(true);
  takeOver->get<pf::Button>()->click();
  EXPECT_TRUE(van->controlEnabled);
  EXPECT_FALSE(engine.find("/Pieces/Van/Switch Controls/Switch Button")->activeSelf());
}

TEST_F(Pieces, BadPiecesAreRefusedWithWhy) {
  // One refused piece and the text that must follow its path in the log. The text starts with a
  // colon when the piece itself is at fault and with a slash and key when one value is: "/rise: -1
  // is out of range" is sought as "scene.json: /objects/1/children/0/rise: -1 is out of range".
  struct Row {
    const char* piece;
    const char* says;
  };
  const Row rows[] = {
      {R"({"template": "piece:elevator"})", ": missing required key \"position\""},
      {R"({"template": "piece:elevator", "position": [0, 0]})",
       "/position: expected an array of 3 numbers"},
      {R"({"template": "piece:elevator", "position": [0, 0, 0], "rise": -1})",
       "/rise: -1 is out of range: must be 0.5..30"},
      {R"({"template": "piece:lift", "position": [0, 0, 0], "size": [4]})",
       "/size: expected an array of 2 numbers"},
      {R"({"template": "piece:lift", "position": [0, 0, 0], "start": "Top"})",
       "/start: unknown value 'Top'"},
      {R"({"template": "piece:turntable", "position": [0, 0, 0], "speed": 2})",
       "/speed: unknown key 'speed'"},
      {R"({"template": "piece:forklift", "position": [0, 0, 0], "zone": {"position": [0, 0, 0]},
           "returnZone": {"position": [1, 0, 0]}, "ownButton": true})",
       "/ownButton: unknown key 'ownButton'"},  // a forklift keeps the shared SWITCH
      {R"({"template": "piece:forklift", "position": [0, 0, 0]})",
       ": missing required key \"zone\""},
      {R"({"template": "piece:standingCar", "model": "tank", "position": [0, 0, 0],
          "zone": {"position": [0, 0, 0]}, "returnZone": {"position": [0, 0, 9]}})",
       "/model: unknown value 'tank'"},
      {R"({"template": "piece:pallet", "position": [0, 0, 0], "mass": 0})",
       "/mass: 0 is out of range"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.piece);
    // Without this, a message left by an earlier row could satisfy the search below.
    pf::Log::clear();
    pf::Engine engine{pf::EngineOptions{dir.string(), "", true}};
    EXPECT_FALSE(load(engine, r.piece));
    EXPECT_NE(log().find("scene.json: /objects/1/children/0" + std::string(r.says)),
              std::string::npos)
        << log();
  }
}

}  // namespace
