// The bay's cues beyond colour: stripes while something stands in a sensor, a tick once parked,
// and the colour-blind-safe palette repainting the outline (live) while the bay's state keeps its
// exact green and yellow.
#include <filesystem>
#include <fstream>

#include "fixture.h"
#include "platform/render/components.h"
#include "platform/store/prefs.h"
#include "platform/ui/controls.h"
#include "game/play/GameManager.h"
#include "game/play/Parking.h"
#include "game/play/ParkingCollider.h"
#include "game/ui/CuePalette.h"

namespace {

namespace fs = std::filesystem;

struct Overlay : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("pc_overlay_" + std::to_string(::getpid()));
  std::unique_ptr<pf::Engine> engine;
  pf::SceneObject* bay = nullptr;
  void SetUp() override {
    pf::Log::clear();
    pf::Log::setEcho(false);
    fs::create_directories(dir);
    std::ofstream(dir / "scene.json") << R"({"objects": [
      {"name": "GameManager", "components": [{"type": "GameManager"}]},
      {"template": "piece:parkingBay", "name": "Bay", "size": [3.6, 6]}]})";
    engine = std::make_unique<pf::Engine>(pf::EngineOptions{dir.string(), "", true});
    engine->registerScene("T", {"scene.json", {}});
    ASSERT_TRUE(engine->openScene("T"));
    engine->findObjectOfType<GameManager>()->time = 1000;
    bay = engine->find("/Bay");
    step();
  }
  void TearDown() override {
    engine.reset();
    fs::remove_all(dir);
  }
  void step() { engine->step(1.0 / 60); }
  ParkingCollider* sensor(const char* name) { return bay->find(name)->get<ParkingCollider>(); }
  bool shown(const char* name) { return bay->find(name)->activeInHierarchy(); }
  pf::Color outline() { return bay->find("Lines/Left")->get<pf::MeshRenderer>()->look().color; }
};

}  // namespace

TEST_F(Overlay, StripesWhileASensorIsEnteredAndATickOnceParked) {
  EXPECT_FALSE(shown("Stripes"));
  EXPECT_FALSE(shown("Tick"));
  // Anything in a sensor stripes the bay, a wrong-way marker too.
  sensor("Rear Sensor")->markerEntered(ParkingCollider::frontTag);
  step();
  EXPECT_TRUE(shown("Stripes"));
  EXPECT_FALSE(shown("Tick"));
  sensor("Rear Sensor")->markerLeft(ParkingCollider::frontTag);
  step();
  EXPECT_FALSE(shown("Stripes"));
  // Nose and tail in: the tick replaces the stripes while the bar fills.
  sensor("Front Sensor")->markerEntered(ParkingCollider::frontTag);
  step();
  EXPECT_TRUE(shown("Stripes"));
  sensor("Rear Sensor")->markerEntered(ParkingCollider::rearTag);
  step();
  EXPECT_TRUE(shown("Tick"));
  EXPECT_FALSE(shown("Stripes"));
  // Driving on: the nose leaving empties the bar, and the stripes come back for the tail still in.
  sensor("Front Sensor")->markerLeft(ParkingCollider::frontTag);
  step();
  EXPECT_FALSE(shown("Tick"));
  EXPECT_TRUE(shown("Stripes"));
  sensor("Rear Sensor")->markerLeft(ParkingCollider::rearTag);
  step();
  EXPECT_FALSE(shown("Tick"));
  EXPECT_FALSE(shown("Stripes"));
}

TEST_F(Overlay, TheSafePaletteSwapsTheOutlineColoursLive) {
  auto* parking = bay->get<Parking>();
  sensor("Front Sensor")->markerEntered(ParkingCollider::frontTag);
  step();
  EXPECT_EQ(outline(), Parking::green);
  pf::Prefs::setInt("Palette", 1);  // as the options toggle stores it
  step();
  EXPECT_EQ(outline(), CuePalette::of(CuePalette::Cue::Good, true));
  EXPECT_EQ(parking->parkingImageColor, Parking::green) << "the bay's own state is unchanged";
  sensor("Front Sensor")->markerLeft(ParkingCollider::frontTag);
  EXPECT_EQ(outline(), CuePalette::of(CuePalette::Cue::Caution, true));
  EXPECT_EQ(parking->parkingImageColor, Parking::yellow);
  pf::Prefs::setInt("Palette", 0);
  step();
  EXPECT_EQ(outline(), Parking::yellow);
  // The bar's green fill follows the palette too.
  auto* fill = bay->find("Progress Bar/Frame/Fill")->get<pf::Image>();
  sensor("Front Sensor")->markerEntered(ParkingCollider::frontTag);
  sensor("Rear Sensor")->markerEntered(ParkingCollider::rearTag);
  step();
  pf::Color usual = fill->color;
  pf::Prefs::setInt("Palette", 1);
  step();
  EXPECT_NE(fill->color, usual);
  EXPECT_EQ(fill->color, CuePalette::of(CuePalette::Cue::Good, true));
}

// The safe palette keeps the three cues apart from each other and from the usual ones they replace.
TEST(CuePalette, SafeColoursReplaceTheUsualOnesOnly) {
  using Cue = CuePalette::Cue;
  for (Cue c : {Cue::Good, Cue::Caution, Cue::Stop}) {
    EXPECT_EQ(CuePalette::shown(CuePalette::of(c, false), false), CuePalette::of(c, false));
    EXPECT_EQ(CuePalette::shown(CuePalette::of(c, false), true), CuePalette::of(c, true));
    EXPECT_NE(CuePalette::of(c, true), CuePalette::of(c, false));
  }
  EXPECT_EQ(CuePalette::of(Cue::Good, false), Parking::green);
  EXPECT_EQ(CuePalette::of(Cue::Caution, false), Parking::yellow);
  pf::Color lane{0.95f, 0.95f, 0.95f, 1};
  EXPECT_EQ(CuePalette::shown(lane, true), lane);
}
