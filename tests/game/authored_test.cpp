// Every behaviour a player can meet is somewhere in the shipped game: authored in a scene or a
// level, attached by a piece template, or added while the game runs. The few that are nowhere say
// why in the table below, so a class built and registered but forgotten fails here.
#include <set>

#include "fixture.h"
#include "game/play/GameManager.h"
#include "game/play/LevelManager.h"
#include "game/ui/DestroyObject.h"
#include "game/vehicles/Autopilot.h"
#include "platform/engine/registry.h"
#include "platform/physics/physics_components.h"
#include "platform/render/components.h"
#include "platform/ui/controls.h"

namespace {

struct NotInScenes {
  const char* name;
  const char* why;
};

// Attached while the game runs (by the named code), or kept out of the scenes on purpose.
const NotInScenes kNotInScenes[] = {
    {"SlidingNumber", "added to a garage balance while it slides to a new value"},
    {"GhostRun", "added beside the player's car when the Ghost option is on"},
    {"ScaleTween", "added by the dialogue transitions that scale a card"},
    {"TextCountEffect", "added to a results label each time it counts"},
    {"BaseBehaviour", "the shared base of the vehicle mechanisms, never placed alone"},
    {"WatchVideo", "does nothing by design; the rewarded-ad buttons do the watching"},
    {"LightMove", "its hooks do nothing"},
    {"IKHandling", "its hooks do nothing"},
    {"TerrainRand", "holds scatter settings that nothing reads"},
    {"SteeringWheelWidget", "the base of Steering, which the driving controls carry"},
    {"CapsuleCollider", "no prop of ours is a capsule"},
    {"SphereCollider", "no prop of ours needs a round collider"},
    {"MeshCollider", "every prop's collider is a box or a cylinder"},
    {"ProgressBar", "a bar that completes nothing; the bays use ParkingProgressBar"},
    {"SmoothFollowCSharp", "the followCamera piece's; the vehicle camera follows in every level"},
    {"ShowIntersitialOnButton",
     "no button of ours should show a full-screen ad: pause and going on already do"},
    // Every on/off or one-of-many control shows the stored choice when its panel opens (the
    // platform toggles, the sound button's on and off pictures); these change only on a press and
    // show nothing at first, so they would show the wrong state after a choice made elsewhere.
    {"ToggleButton", "a cycler of pictures that would not show the stored choice"},
    {"ToggleButtons", "would hide the chosen button instead of marking it"},
    {"ToggleObjects", "a one-of set that would not show the stored choice"},
};

std::set<std::string> classesInScenes(GameFixture& f) {
  std::set<std::string> seen;
  for (const char* scene : {"Splash", "Selection", "Game Play"}) {
    EXPECT_TRUE(f.engine.openScene(scene)) << scene;
    f.frames(2);
    for (pf::Behaviour* b : f.engine.findObjectsOfType<pf::Behaviour>(true))
      seen.insert(b->classInfo().name);
  }
  return seen;
}

}  // namespace

TEST_F(GameFixture, EveryRegisteredClassIsInTheGameOrSaysWhyNot) {
  // Every level of the play scene is built (inactive but for the chosen one), so its pieces'
  // classes are all here.
  std::set<std::string> seen = classesInScenes(*this);
  std::set<std::string> excused;
  for (const NotInScenes& n : kNotInScenes) {
    excused.insert(n.name);
    EXPECT_TRUE(pf::Registry::find(n.name)) << n.name << " is listed but not registered";
    EXPECT_FALSE(seen.count(n.name)) << n.name << " is in the scenes now: take it off the list";
  }
  for (const auto& [name, info] : pf::Registry::all())
    EXPECT_TRUE(seen.count(name) || excused.count(name))
        << name << " is registered but no scene, level or piece template uses it";
}

namespace {

bool shown(GameFixture& f, const std::string& path) { return f.active(path); }

void click(GameFixture& f, const std::string& path) {
  pf::SceneObject* o = f.engine.find(path);
  ASSERT_TRUE(o) << path;
  pf::Button* b = o->get<pf::Button>();
  ASSERT_TRUE(b) << path;
  b->click();
  f.frames(20);
}

}  // namespace

// HOW TO PLAY is a row of pages: the main menu's HELP opens it at the first page every time, the
// arrows show only where there is a page to go to, and GOT IT still closes it.
TEST_F(GameFixture, HelpOpensFromTheMainMenuAtItsFirstPage) {
  pf::Prefs::setString("PlayerName", "Sam");
  ASSERT_TRUE(engine.openScene("Selection"));
  frames(5);
  const std::string card = "Canvas/Help/Panel/Card";
  EXPECT_FALSE(shown(*this, "Canvas/Help/Panel"));
  click(*this, "Canvas/Main Menu/Help");
  ASSERT_TRUE(shown(*this, "Canvas/Help/Panel"));
  const char* pages[] = {"Driving", "Parking", "Tasks", "Mechanisms", "Options"};
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 5; ++j)
      EXPECT_EQ(shown(*this, card + "/Pages/" + pages[j]), i == j) << "on page " << pages[i];
    EXPECT_EQ(shown(*this, card + "/Previous"), i > 0);
    EXPECT_EQ(shown(*this, card + "/Next"), i < 4);
    if (i < 4) click(*this, card + "/Next");
  }
  click(*this, card + "/Previous");
  EXPECT_TRUE(shown(*this, card + "/Pages/Mechanisms"));
  click(*this, card + "/Got It");
  EXPECT_FALSE(shown(*this, "Canvas/Help/Panel"));
  click(*this, "Canvas/Main Menu/Help");
  EXPECT_TRUE(shown(*this, card + "/Pages/Driving"));
  EXPECT_FALSE(shown(*this, card + "/Previous"));
}

// Rain and snow fall around the player's vehicle (at their own height), and the pool of light at
// night rides over it, wherever it goes on a large level.
TEST_F(GameFixture, WeatherAndTheLightPoolFollowThePlayersVehicle) {
  ASSERT_TRUE(openLevel(2, 1));
  frames(3);
  pf::SceneObject* rain = engine.find("Environment/Rain");
  ASSERT_TRUE(rain);
  rain->setActive(true);
  pf::SceneObject* car = engine.findObjectOfType<GameManager>()->vehicle.get();
  ASSERT_TRUE(car);
  frames(2);
  car->transform().setPosition({60, 3, -45});
  frames(1);
  pf::Vec3 r = rain->transform().position(),
           pool = engine.find("Player Light")->transform().position();
  EXPECT_NEAR(r.x, 60, 1);
  EXPECT_NEAR(r.z, -45, 1);
  EXPECT_FLOAT_EQ(r.y, 6);
  EXPECT_NEAR(pf::distance(pool, car->transform().position()), 0, 0.01f);
  EXPECT_TRUE(rain->get<pf::WeatherParticles>()->aroundObject);
}

// Paint lies over the ground in a fixed order: a deck flush with the floor, the road's paint, then
// the bay's lines; none of them flickers through another.
TEST_F(GameFixture, GroundPaintDrawsInAFixedOrder) {
  ASSERT_TRUE(openLevel(14, 1));
  frames(2);
  auto order = [&](const std::string& path) {
    pf::SceneObject* o = engine.find("Levels/Level 14/Pieces/" + path);
    EXPECT_TRUE(o) << path;
    auto* r = o ? o->get<pf::MeshRenderer>() : nullptr;
    return r ? r->sortingOrder : -1;
  };
  int deck = order("Elevator/Platform/Deck"), line = order("Line"), bay = order("Bay/Lines/Left");
  EXPECT_GT(deck, 0);
  EXPECT_GT(line, deck);
  EXPECT_GT(bay, line);
}

// Level 1's way hint goes once the car has driven onto it, and level 2's spilt gravel is swept
// away by the car (and by nothing else).
TEST_F(GameFixture, HintsAndDebrisGoWhenTheCarReachesThem) {
  ASSERT_TRUE(openLevel(1, 1));
  frames(3);
  engine.scriptClick("/Canvas/Help/Panel/Card/Got It");
  const std::string hint = "Levels/Level 1/Pieces/Way Hint";
  ASSERT_TRUE(active(hint));
  auto* pilot = engine.findObjectOfType<GameManager>()->levelManager->get<Autopilot>();
  ASSERT_TRUE(pilot);
  pilot->Engage();
  frames(60);
  EXPECT_TRUE(active(hint)) << "still ahead";
  frames(180);
  EXPECT_FALSE(active(hint));

  pf::Prefs::setInt("Level", 2);
  ASSERT_TRUE(engine.openScene("Game Play"));
  frames(3);
  pf::SceneObject* gravel = engine.find("Levels/Level 2/Pieces/Spilt Gravel");
  ASSERT_TRUE(gravel);
  auto* sweep = gravel->get<DestroyObject>();
  ASSERT_TRUE(sweep);
  pf::Collider *body = nullptr, *marker = nullptr;
  for (pf::Collider* c :
       engine.findObjectOfType<GameManager>()->vehicle->getAllInChildren<pf::Collider>(true)) {
    if (c->object().compareTag("Car")) body = c;
    if (c->object().compareTag("Car Front Collider")) marker = c;
  }
  ASSERT_TRUE(body && marker);
  sweep->onTriggerEnter(*marker);
  frames(1);
  EXPECT_TRUE(engine.find("Levels/Level 2/Pieces/Spilt Gravel"));
  sweep->onTriggerEnter(*body);
  frames(1);
  EXPECT_FALSE(engine.find("Levels/Level 2/Pieces/Spilt Gravel"));
}
