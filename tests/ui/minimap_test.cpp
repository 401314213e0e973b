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
  static const UiDrawItem* withSprite(const std::vector<UiDrawItem>& list, const char* sprite) {
    for (auto& it : list)
      if (it.sprite == sprite) return &it;
    return nullptr;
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
  SceneObject* bay = engine.createObject("Bay");
  SceneObject* gone = engine.createObject("Collected");
  gone->setActive(false);
  bay->transform().setPosition({10, 0, 0});  // 10 m east of the origin
  map->markers = {{bay, {4, 6}, Color::white(), "", 2, true}, {gone, {4, 4}}};
  // The car at (0, 0, -5) heading east (+X).
  car->transform().setPosition({0, 0, -5});
  car->transform().setRotation(Quat::euler(0, 90, 0));

  struct Row {
    bool headingUp;
    float arrow, picture;  // rotations, degrees counter-clockwise
    Vec2 bay;              // where the bay's marker is drawn
  };
  const Row rows[] = {
      // North-up: the arrow turns a quarter clockwise; the bay lies 40 right and 20 up.
      {false, -90, 0, {680, 380}},
      // Heading-up: the map turns a quarter anticlockwise about the car; east is up, so the
      // bay (ahead 10 m, 5 m to the left) is 40 up and 20 left.
      {true, 0, 90, {620, 400}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.headingUp);
    map->headingUp = r.headingUp;
    auto list = items();
    const UiDrawItem* arrow = withSprite(list, "ArrowUp");
    const UiDrawItem* pic = withSprite(list, MiniMap::kSprite);
    ASSERT_TRUE(arrow && pic);
    EXPECT_NEAR(arrow->rotation, r.arrow, 0.01f);
    EXPECT_NEAR(arrow->center.x, 640, 0.01f);
    EXPECT_NEAR(pic->rotation, r.picture, 0.01f);
    // The picture turns about the car's point, which sits at the map's centre.
    Vec2 pivot{pic->center.x - pic->size.x / 2 + pic->pivot.x * pic->size.x,
               pic->center.y - pic->size.y / 2 + pic->pivot.y * pic->size.y};
    EXPECT_NEAR(pivot.x, 640, 0.01f);
    EXPECT_NEAR(pivot.y, 360, 0.01f);
    EXPECT_NEAR(pic->size.x, 400, 0.01f);  // 100 m at 4 units a metre
    EXPECT_TRUE(pic->clipped && arrow->clipped);
    int bays = 0;
    for (auto& it : list)
      if (it.object == &map->object() && it.outline == 2) {
        ++bays;
        EXPECT_NEAR(it.center.x, r.bay.x, 0.01f);
        EXPECT_NEAR(it.center.y, r.bay.y, 0.01f);
        EXPECT_NEAR(it.size.y, 24, 0.01f);
      }
    EXPECT_EQ(bays, 1) << "the inactive marker is left out";
  }
}

TEST_F(Map, TheUiDrawsItInItsRectAndNothingOfItWithoutATarget) {
  map->setLayer({0, 0}, 80, {0, 0, 0, 1}, {});
  engine.step(1.0 / 60);
  auto count = [&](const char* sprite) {
    int n = 0;
    for (auto& it : ui->drawList().items) n += it.sprite == sprite;
    return n;
  };
  EXPECT_EQ(count(MiniMap::kSprite), 1);
  EXPECT_EQ(count("ArrowUp"), 1);
  // Recorded through the 2D layer inside one clip.
  Canvas2D canvas;
  canvas.begin({1280, 720}, 1280, 720);
  drawUiList(ui->drawList(), canvas);
  EXPECT_GE(canvas.quadCount(), 4u);

  map->setTarget(nullptr);  // the target went away: only the frame
  engine.step(1.0 / 60);
  EXPECT_EQ(count(MiniMap::kSprite), 0);
  map->object().setActive(false);  // the option turned it off
  engine.step(1.0 / 60);
  EXPECT_TRUE(ui->drawList().items.empty());
}
