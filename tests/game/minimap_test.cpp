// The play scene's minimap: drawn from the level being played, following the player's vehicle,
// and shown, turned or hidden as the option says.
#include <gmock/gmock.h>

#include "fixture.h"
#include "game/play/CheckPoint.h"
#include "game/play/GameManager.h"
#include "game/play/Parking.h"
#include "game/settings/Options.h"
#include "platform/ui/minimap.h"

namespace {

struct MiniMapGame : GameFixture {
  pf::MiniMap* open(int level) {
    pf::Prefs::setInt("Level", level);
    pf::Prefs::setInt("Vehicle", 1);
    if (!engine.openScene("Game Play")) return nullptr;
    frames(2);
    pf::SceneObject* o = engine.find("/Canvas/MiniMap");
    return o ? o->get<pf::MiniMap>() : nullptr;
  }
  GameManager* gm() { return engine.findObjectOfType<GameManager>(); }
  template <class T>
  int markersOn() {
    int n = 0;
    for (auto& m : map->markers) n += m.object && m.object->get<T>() != nullptr;
    return n;
  }
  pf::MiniMap* map = nullptr;
};

}  // namespace

TEST_F(MiniMapGame, Level1IsDrawnFromItsPiecesAndFollowsTheCar) {
  map = open(1);
  ASSERT_TRUE(map);
  EXPECT_TRUE(map->object().activeInHierarchy());
  EXPECT_TRUE(map->hasLayer());
  EXPECT_EQ(map->target.get(), gm()->vehicle.get());
  EXPECT_FALSE(map->headingUp);
  EXPECT_EQ(markersOn<Parking>(), 1);
  // Level 1's walls run round a 40 x 60 lot: the north wall is drawn, the middle of the lot is
  // ground, the parked van at (-5, 16) is its own red.
  auto texel = [&](float x, float z) {
    pf::Vec2 t = map->texelOf({x, z});
    return map->picture().color(int(t.x), int(t.y));
  };
  EXPECT_GT(texel(0, 30).r, 0.9f);
  EXPECT_LT(texel(0, 0).r, 0.5f);
  pf::Color van = texel(-5, 16);
  EXPECT_GT(van.r, 2 * van.b);
}

TEST_F(MiniMapGame, CheckpointsShowUntilCollectedAndForkliftsAreMarked) {
  // A level with gates and one with a forklift, found by what they hold.
  int gates = 0, forklift = 0;
  for (int level = 1; level <= 40 && (!gates || !forklift); ++level) {
    map = open(level);
    ASSERT_TRUE(map) << level;
    if (!gates && markersOn<CheckPoint>() > 1) gates = level;
    if (!forklift && markersOn<pf::VehicleController>() > 1) forklift = level;
  }
  ASSERT_TRUE(gates && forklift);
  map = open(gates);
  CheckPoint* first = nullptr;
  pf::Color gateColor;
  for (auto& m : map->markers)
    if (m.object && (first = m.object->get<CheckPoint>())) {
      gateColor = m.color;
      break;
    }
  ASSERT_TRUE(first);
  auto gatesDrawn = [&] {  // each gate still to take is drawn as four bars
    std::vector<pf::UiDrawItem> items;
    map->range = 2000;  // everything in view
    map->appendDrawItems({640, 360}, {200, 200}, items);
    int n = 0;
    for (auto& it : items) n += it.color == gateColor;
    return n / 4;
  };
  int before = gatesDrawn();
  EXPECT_EQ(before, markersOn<CheckPoint>());
  first->object().setActive(false);  // as collecting it does
  EXPECT_EQ(gatesDrawn(), before - 1);
}

TEST_F(MiniMapGame, TheOptionTurnsItOrHidesItEvenDuringTheLevel) {
  map = open(1);
  ASSERT_TRUE(map);
  Options options;  // the pause panel's, without its panel
  options.CycleMiniMap();
  EXPECT_EQ(pf::Prefs::getInt("MiniMap"), 2);
  EXPECT_TRUE(map->headingUp);
  options.CycleMiniMap();
  EXPECT_EQ(pf::Prefs::getInt("MiniMap"), 0);
  EXPECT_FALSE(map->object().activeSelf());
  options.CycleMiniMap();
  EXPECT_TRUE(map->object().activeSelf());
  EXPECT_FALSE(map->headingUp);
  // Kept for the next level; a stored value out of range reads as north-up.
  pf::Prefs::setInt("MiniMap", 2);
  map = open(2);
  EXPECT_TRUE(map->headingUp);
  pf::Prefs::setInt("MiniMap", 0);
  map = open(2);
  EXPECT_FALSE(map->object().activeSelf());
  pf::Prefs::setInt("MiniMap", 7);
  map = open(2);
  EXPECT_TRUE(map->object().activeSelf());
  EXPECT_FALSE(map->headingUp);
}
