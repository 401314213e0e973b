// A colour chosen in the garage lasts: the garage shows it when it opens again and the level's
// vehicle wears it; each vehicle keeps its own, and the save file is not touched.
#include "game/frontend/VehicleSelection.h"
#include "game/play/GameManager.h"
#include "platform/render/components.h"
#include "platform/ui/controls.h"
#include "tests/game/fixture.h"

using pf::Prefs;

namespace {
struct Paint : GameFixture {
  const std::string garage = "/Canvas/Vehicle Selection";
  void click(const std::string& path) {
    ASSERT_TRUE(engine.scriptClick(path)) << path;
    frames(1);
  }
  VehicleSelection* openGarage() {
    Prefs::setInt("ShowSettingDialogue", 1);
    Prefs::setString("Controls", "Steering");
    EXPECT_TRUE(engine.openScene("Selection"));
    frames(2);
    click("/Canvas/Main Menu/Play");
    frames(2);
    return engine.find(garage)->get<VehicleSelection>();
  }
  pf::Color swatch(int n) {
    return engine.find(garage + "/Paint Dialogue/Card/Swatch " + std::to_string(n))
        ->get<pf::Image>()
        ->color;
  }
  void paint(int n) {
    click(garage + "/Bottom Bar/Paint");
    click(garage + "/Paint Dialogue/Card/Swatch " + std::to_string(n));
  }
  static pf::Color modelPaint(pf::SceneObject* vehicle) {
    auto* m = vehicle ? vehicle->getInChildren<pf::VehicleModel>(true) : nullptr;
    return m ? m->paint() : pf::Color{};
  }
};
bool near(pf::Color a, pf::Color b) {
  return std::fabs(a.r - b.r) < 0.003f && std::fabs(a.g - b.g) < 0.003f &&
         std::fabs(a.b - b.b) < 0.003f;
}
}  // namespace

TEST_F(Paint, TheGaragesColourLastsIntoTheGarageAgainAndTheLevel) {
  VehicleSelection* vs = openGarage();
  ASSERT_TRUE(vs && vs->Vehicles.size() >= 2);
  pf::Color untouched = modelPaint(vs->Vehicles[2].get());
  pf::Color first = swatch(3), second = swatch(6);
  paint(3);
  vs->RightArrowButton();
  frames(1);
  paint(6);
  EXPECT_TRUE(near(modelPaint(vs->Vehicles[0].get()), first));

  vs = openGarage();  // the menu scene again, as after a level
  EXPECT_TRUE(near(modelPaint(vs->Vehicles[0].get()), first)) << "the garage shows it again";
  EXPECT_TRUE(near(modelPaint(vs->Vehicles[1].get()), second));
  EXPECT_TRUE(near(modelPaint(vs->Vehicles[2].get()), untouched)) << "never painted";

  for (int v : {1, 2}) {
    SCOPED_TRACE(v);
    ASSERT_TRUE(openLevel(2, v));
    frames(2);
    auto* gm = engine.findObjectOfType<GameManager>();
    ASSERT_TRUE(gm && gm->vehicle);
    EXPECT_TRUE(near(modelPaint(gm->vehicle.get()), v == 1 ? first : second)) << "in the level";
  }
  // A hand-edited value is no colour: the vehicle keeps its own paint.
  Prefs::setString("Paint1", "red");
  vs = openGarage();
  EXPECT_FALSE(near(modelPaint(vs->Vehicles[0].get()), first));
}
