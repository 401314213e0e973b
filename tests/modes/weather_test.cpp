// The play scene dressed from the store: "Weather" (sky, rain, snow), "Mode" (road and sky) and
// "Vehicle" (the vehicle textures), with their log lines, and a level's own sky beside them.
#include <climits>
#include <optional>
#include <string>

#include "platform/render/components.h"
#include "platform/ui/controls.h"
#include "tests/game/fixture.h"
#include "game/vehicles/EnvironmentSetting.h"
#include "game/vehicles/SetBikeTextures.h"
#include "game/vehicles/SetTextures.h"

using pf::Prefs;
using pf::RenderSettings;

namespace {

struct PlayScene : GameFixture {
  void open(int level = 1) {
    Prefs::setInt("Level", level);
    ASSERT_TRUE(engine.openScene("Game Play"));
  }
  void play() { frames(3); }
  const pf::SkyMaterial* sky(const std::string& name) {
    pf::SceneObject* o = engine.find("/Environment/" + name);
    return o ? o->get<pf::SkyMaterial>() : nullptr;
  }
  std::string skyName() {
    for (const char* n : {"Day Sky", "Night Sky", "Snow Sky"})
      if (RenderSettings::sky() == sky(n)) return n;
    return RenderSettings::sky() ? "other" : "none";
  }
  std::string texture(const std::string& material) {
    return engine.find("/Environment/" + material)->get<pf::SharedMaterial>()->look().texture;
  }
};

struct Row {
  std::optional<std::string> weather, mode;
  std::optional<int> vehicle;
  const char* sky;  // the scene's sky after set-up
  bool dayLog, rain, snow;
  const char* road;    // the road material's texture
  int index;           // SetBikeTextures::index
  const char* livery;  // the vehicles' texture
};

TEST_F(PlayScene, StoredChoicesDressTheScene) {
  const Row rows[] = {
      // A fresh store: the day sky, and "Vehicle" read as 0, so vehicle 1 gets no texture.
      {{}, {}, {}, "Day Sky", true, false, false, "Asphalt", -1, ""},
      {"Sunny", {}, 3, "Day Sky", true, false, false, "Asphalt", 2, "Concrete"},
      {"Night", {}, 1, "Night Sky", false, false, false, "Asphalt", 0, "Concrete"},
      // Rain and snow leave the sky as it was, here the one "Mode" chose.
      {"Raining", "Night", 6, "Night Sky", false, true, false, "Concrete", 5, ""},
      {"Snow", "Snow", 2, "Snow Sky", false, false, true, "Snow", 1, ""},
      {"Sunny", "Nature", {}, "Day Sky", true, false, false, "Grass", -1, ""},
      // Exact case only; anything else changes nothing (the authored day sky stays).
      {"snow", "night", 7, "Day Sky", false, false, false, "Asphalt", 6, ""},
      {"Foggy", "", 0, "Day Sky", false, false, false, "Asphalt", -1, ""},
      {"", "Desert", -5, "Day Sky", false, false, false, "Asphalt", -6, ""},
      {"Raining", {}, INT_MIN, "Day Sky", false, true, false, "Asphalt", INT_MIN, ""},
  };
  for (const Row& r : rows) {
    std::string label = r.weather.value_or("(none)") + "/" + r.mode.value_or("(none)") + "/" +
                        (r.vehicle ? std::to_string(*r.vehicle) : "(none)");
    SCOPED_TRACE(label);
    Prefs::deleteAll();
    pf::Log::clear();
    if (r.weather) Prefs::setString("Weather", *r.weather);
    if (r.mode) Prefs::setString("Mode", *r.mode);
    if (r.vehicle) Prefs::setInt("Vehicle", *r.vehicle);
    ASSERT_NO_FATAL_FAILURE(open());
    play();
    EXPECT_EQ(skyName(), r.sky);
    EXPECT_EQ(pf::Log::count("Inside Weather Function"), 1);
    EXPECT_EQ(pf::Log::count("Set Day Skybox"), r.dayLog ? 1 : 0);
    EXPECT_EQ(active("/Environment/Rain"), r.rain);
    EXPECT_EQ(active("/Environment/Snow"), r.snow);
    EXPECT_EQ(texture("Road Material"), r.road);
    EXPECT_EQ(engine.find("/Environment")->get<SetBikeTextures>()->index, r.index);
    EXPECT_EQ(texture("Body Livery"), r.livery);
    // Every play vehicle wears the shared livery.
    for (const char* v : {"/Vehicles/City Hatch", "/Vehicles/Sport Coupe"})
      EXPECT_EQ(engine.find(v)->get<pf::VehicleModel>()->liveryTexture(), r.livery);
  }
}

// Lists shorter than the index "Mode" picks: no road texture means nothing at all; no sky means
// the road alone.
TEST_F(PlayScene, ShortSurfaceListsSetWhatTheyCan) {
  Prefs::setString("Mode", "Nature");
  Prefs::setString("Weather", "Raining");  // leaves the sky to what SetTextures did
  ASSERT_NO_FATAL_FAILURE(open());
  auto* st = engine.find("/Environment")->get<SetTextures>();
  st->skyBoxes.resize(2);
  RenderSettings::setSky(sky("Snow Sky"));
  play();
  EXPECT_EQ(texture("Road Material"), "Grass");
  EXPECT_EQ(skyName(), "Snow Sky");  // unchanged

  ASSERT_NO_FATAL_FAILURE(open());
  st = engine.find("/Environment")->get<SetTextures>();
  st->textures.resize(2);
  play();
  EXPECT_EQ(texture("Road Material"), "Asphalt");
  EXPECT_EQ(skyName(), "Day Sky");
}

// A level's own sky and rain show while the player has chosen no weather; a chosen weather wins
// over them, unless the level is built around its sky (level 21's night street of lamps), which
// then holds and lets the chosen rain or snow fall under it.
TEST_F(PlayScene, TheChosenWeatherWinsOverALevelsSkyUnlessTheLevelPlaysByIt) {
  struct Case {
    int level;
    std::optional<std::string> weather;
    pf::Environment look;
    bool rain, snow;
    bool levelRain = false;  // the level's own rain
  };
  const Case cases[] = {
      {21, {}, pf::Environment::night(), false, false},
      {21, "Sunny", pf::Environment::night(), false, false},
      {21, "Snow", pf::Environment::night(), false, true},
      {13, {}, pf::Environment::night(), false, false},
      {13, "Sunny", pf::Environment::day(), false, false},
      {40, "Sunny", pf::Environment::day(), false, false},
      {22, {}, pf::Environment::overcast(), false, false, true},
      {22, "Sunny", pf::Environment::day(), false, false, false},
      {22, "Night", pf::Environment::night(), false, false, false},
      {22, "Raining", pf::Environment::day(), true, false, false},
      {1, "Night", pf::Environment::night(), false, false},
      {1, "Raining", pf::Environment::day(), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " " + c.weather.value_or("(none)"));
    Prefs::deleteAll();
    if (c.weather) Prefs::setString("Weather", *c.weather);
    ASSERT_NO_FATAL_FAILURE(open(c.level));
    play();
    pf::Environment e = RenderSettings::environment();
    EXPECT_EQ(e.skyTop, c.look.skyTop);
    EXPECT_EQ(e.sunIntensity, c.look.sunIntensity);
    EXPECT_EQ(active("/Environment/Rain"), c.rain);
    EXPECT_EQ(active("/Environment/Snow"), c.snow);
    std::string level = "/Levels/Level " + std::to_string(c.level);
    EXPECT_EQ(active(level + "/Sky/Rain"), c.levelRain);
  }
  // The next scene starts from its own sky again.
  Prefs::deleteAll();
  ASSERT_NO_FATAL_FAILURE(open(1));
  play();
  EXPECT_EQ(RenderSettings::environment().skyTop, pf::Environment::day().skyTop);
}

// A level whose sky holds over the player's weather says so on its grid tile.
TEST_F(PlayScene, TheGridTileOfALevelThatKeepsItsSkySaysWhichSky) {
  Prefs::setString("State", "LevelSelection");
  ASSERT_TRUE(engine.openScene("Selection"));
  frames(2);
  const std::string pages = "/Canvas/Level Selection/Pages/";
  for (int level : {21, 25}) {
    std::string tile = pages + "Page 3/Level " + std::to_string(level) + "/Sky";
    ASSERT_NE(engine.find(tile), nullptr) << tile;
    EXPECT_EQ(engine.find(tile)->get<pf::Text>()->text, "NIGHT");
  }
  for (const char* tile : {"Page 2/Level 13/Sky", "Page 3/Level 22/Sky", "Page 1/Level 1/Sky"})
    EXPECT_EQ(engine.find(pages + tile), nullptr) << tile << ": the chosen weather wins there";
}
}  // namespace
