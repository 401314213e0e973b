// The minimap: its still picture drawn once from shapes, and what it draws each frame (the picture
// under the frame, markers of active objects, the target's arrow), north-up and heading-up.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/misc/log.h"
#include "platform/render/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/minimap.h"
#include "platform/ui/ui_draw.h"
#include "platform/ui/ui_system.h"

using namespace pf;

namespace {

struct Map : ::testing::Test {
  Engine engine{EngineOptions{"", "", true}};
  UiSystem* ui = installUi(engine);
  MiniMap* map = nullptr;
  SceneObject* car = nullptr;

  void SetUp() override {
    Log::clear();
    Log::setEcho(false);
    engine.input().setWindowSize(1280, 720);
    SceneObject* canvas = engine.createObject("Canvas");
    canvas->addBehaviour<Canvas>();
    SceneObject* o = canvas->createChild("MiniMap");
    auto* rt = o->addBehaviour<RectTransform>();
    rt->sizeDelta = {200, 200};  // in the middle of the canvas: centre (640, 360)
    map = o->addBehaviour<MiniMap>();
    map->range = 50;  // 4 canvas units a metre
    car = engine.createObject("Car");
    map->setTarget(car);
  }
  std::vector<UiDrawItem> items() {
    std::vector<UiDrawItem> out;
    map->appendDrawItems({640, 360}, {200, 200}, out);
    return out;
  }
  // The picture: the largest quad of the map's sprite (its plain quads use it too).
  static const UiDrawItem* picture(const std::vector<UiDrawItem>& list) {
    const UiDrawItem* best = nullptr;
    for (auto& it : list)
      if (it.sprite == MiniMap::kSprite && (!best || it.size.x > best->size.x)) best = &it;
    return best;
  }
  // The texel at world (x, z).
  Color at(float x, float z) {
    Vec2 t = map->texelOf({x, z});
    return map->picture().color(int(t.x), int(t.y));
  }
};

bool near(Color a, Color b) {
  return std::fabs(a.r - b.r) < 0.02f && std::fabs(a.g - b.g) < 0.02f &&
         std::fabs(a.b - b.b) < 0.02f;
}

}  // namespace

TEST_F(Map, ThePictureHoldsEachShapeWhereItLies) {
  const Color ground{0.2f, 0.4f, 0.2f, 1}, wall{1, 1, 1, 1}, edge{1, 0, 0, 1}, post{0, 0, 1, 1};
  std::vector<MiniMap::Shape> shapes = {
      {{0, 20}, {40, 0.4f}, 0, wall, 0},        // a wall across the north, thinner than a texel
      {{-10, -10}, {8, 8}, 45, edge, 0.5f},     // a building's outline, turned
      {{15, -15}, {0.05f, 0.05f}, 0, post, 0},  // far under a texel: still one texel
  };
  map->setLayer({0, 0}, 64, ground, shapes);  // four texels a metre
  ASSERT_TRUE(map->hasLayer());
  EXPECT_EQ(map->picture().width, MiniMap::kPictureSize);
  EXPECT_EQ(map->picture().color(3, MiniMap::kPictureSize + 2), Color::white()) << "the ink";
  EXPECT_TRUE(near(at(0, 20), wall));
  EXPECT_TRUE(near(at(0, 22), ground));
  EXPECT_TRUE(near(at(-10, -10), ground)) << "an outline is hollow";
  EXPECT_TRUE(near(at(-10, -10 + 5.5f), edge)) << "a corner of the turned square points north";
  EXPECT_TRUE(near(at(-10 + 4, -10 + 4), ground)) << "the unturned corner is outside";
  EXPECT_GT(map->picture().color(int(map->texelOf({15, -15}).x), int(map->texelOf({15, -15}).y)).b,
            0.5f);
  // The map's right is +X and its top +Z.
  EXPECT_LT(map->texelOf({-10, 0}).x, map->texelOf({10, 0}).x);
  EXPECT_LT(map->texelOf({0, 10}).y, map->texelOf({0, -10}).y);
  // It is in the atlas for the renderer, and drawing a new layer keeps its place there.
  auto id = UiAtlas::shared().findSprite(MiniMap::kSprite);
  ASSERT_TRUE(id);
  map->setLayer({5, 5}, 30, ground, {});
  EXPECT_EQ(UiAtlas::shared().findSprite(MiniMap::kSprite), id);
}

TEST_F(Map, NorthUpAndHeadingUpPlaceThePictureMarkersAndArrow) {
  map->setLayer({0, 0}, 100, {0, 0, 0, 1}, {});
  const Color green{0, 1, 0, 1}, red{1, 0, 0, 1};
  SceneObject* bay = engine.createObject("Bay");
  bay->transform().setPosition({10, 0, 0});  // 10 m east of the origin
  SceneObject* gone = engine.createObject("Collected");
  gone->setActive(false);
  SceneObject* far = engine.createObject("Far");
  far->transform().setPosition({0, 0, 22});  // 27 m north of the car: past the frame's edge
  map->markers = {{bay, {4, 6}, green, 2, true}, {gone, {4, 4}, red}, {far, {4, 4}, red}};
  // The car at (0, 0, -5) heading east (+X).
  car->transform().setPosition({0, 0, -5});
  car->transform().setRotation(Quat::euler(0, 90, 0));

  struct Row {
    bool headingUp;
    Vec2 bay;    // where the bay's marker is drawn
    Vec2 ahead;  // which way the arrow points on the map
  };
  const Row rows[] = {
      // North-up: the bay lies 40 right and 20 up; the arrow points right.
      {false, {680, 380}, {1, 0}},
      // Heading-up: the map turns a quarter anticlockwise about the car, east is up, so the bay
      // (ahead 10 m, 5 m to the left) is 40 up and 20 left; the arrow points up.
      {true, {620, 400}, {0, 1}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.headingUp);
    map->headingUp = r.headingUp;
    auto list = items();
    const UiDrawItem* pic = picture(list);
    ASSERT_TRUE(pic);
    if (!r.headingUp) {
      // Cut to the frame through its texture: the picture spans 440..840 x 180..580 here.
      EXPECT_FALSE(pic->clipped);
      EXPECT_NEAR(pic->center.x, 640, 0.01f);
      EXPECT_NEAR(pic->size.x, 200, 0.01f);
      EXPECT_NEAR(pic->uvMin.x, 0.25f, 1e-4f);
      const float mapRows = 256.0f / (256 + MiniMap::kInkRows);  // the map's part of the sprite
      EXPECT_NEAR(pic->uvMin.y, 0.3f * mapRows, 1e-4f);
      EXPECT_NEAR(pic->uvMax.y, 0.8f * mapRows, 1e-4f);
    } else {
      // Turned about the car's point, which sits at the map's centre, and clipped to the frame.
      EXPECT_TRUE(pic->clipped);
      EXPECT_NEAR(pic->rotation, 90, 0.01f);
      EXPECT_NEAR(pic->size.x, 400, 0.01f);  // 100 m at 4 units a metre
      Vec2 pivot{pic->center.x - pic->size.x / 2 + pic->pivot.x * pic->size.x,
                 pic->center.y - pic->size.y / 2 + pic->pivot.y * pic->size.y};
      EXPECT_NEAR(pivot.x, 640, 0.01f);
      EXPECT_NEAR(pivot.y, 360, 0.01f);
    }
    // The bay's outline is four bars round its place; nothing of the other two markers.
    Vec2 sum{}, arrowSum{};
    int bars = 0, reds = 0, arrows = 0;
    for (auto& it : list) {
      if (it.color == green) sum = sum + it.center, ++bars;
      if (it.color == red) ++reds;
      if (it.color == map->arrowColor) arrowSum = arrowSum + it.center, ++arrows;
    }
    ASSERT_EQ(bars, 4);
    EXPECT_EQ(reds, 0) << "the inactive marker and the one past the edge are left out";
    EXPECT_NEAR(sum.x / 4, r.bay.x, 0.01f);
    EXPECT_NEAR(sum.y / 4, r.bay.y, 0.01f);
    ASSERT_EQ(arrows, 2);
    Vec2 tip = arrowSum * 0.5f - Vec2{640, 360};
    EXPECT_GT(tip.x * r.ahead.x + tip.y * r.ahead.y, 0.5f) << "the chevron points ahead";
    EXPECT_LT(std::fabs(tip.x * r.ahead.y - tip.y * r.ahead.x), 0.01f);
  }
}

TEST_F(Map, TheUiDrawsItInOneBatchAndOnlyItsFrameWithoutATarget) {
  map->setLayer({0, 0}, 80, {0, 0, 0, 1}, {});
  SceneObject* bay = engine.createObject("Bay");
  bay->transform().setPosition({5, 0, 5});
  map->markers = {{bay, {4, 6}, Color::white(), 2, true}};
  auto batches = [&] {
    engine.step(1.0 / 60);
    Canvas2D canvas;
    canvas.begin({1280, 720}, 1280, 720);
    drawUiList(ui->drawList(), canvas);
    return canvas.batches().size();
  };
  // North-up the picture, the bay's outline, the arrow and the frame share one draw; heading-up
  // the turned picture is clipped, a draw of its own.
  EXPECT_EQ(batches(), 1u);
  EXPECT_GE(ui->drawList().items.size(), 1u + 4 + 4 + 4);
  map->headingUp = true;
  car->transform().setRotation(Quat::euler(0, 30, 0));
  EXPECT_EQ(batches(), 2u);

  map->setTarget(nullptr);  // the target went away: the background and the frame
  batches();
  EXPECT_EQ(ui->drawList().items.size(), 5u);
  map->object().setActive(false);  // the option turned it off
  batches();
  EXPECT_TRUE(ui->drawList().items.empty());
}
