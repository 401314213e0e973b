// The minimap: its still picture drawn once from shapes at one texel a pixel, the window of it in
// the atlas, and what it draws each frame (the picture under the frame, markers of active objects,
// the target's arrow), north-up and heading-up.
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
  std::vector<UiDrawItem> items(float pixelScale = 1) {
    std::vector<UiDrawItem> out;
    map->appendDrawItems({640, 360}, {200, 200}, out, pixelScale);
    return out;
  }
  // The picture: the quad of the map's sprite.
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
  // Which texel of the picture a north-up picture quad shows at canvas point p.
  Vec2 texelUnder(const UiDrawItem& pic, Vec2 p) {
    Vec2 f{(p.x - (pic.center.x - pic.size.x / 2)) / pic.size.x,
           ((pic.center.y + pic.size.y / 2) - p.y) / pic.size.y};  // from the top-left
    Vec2 uv{pic.uvMin.x + (pic.uvMax.x - pic.uvMin.x) * f.x,
            pic.uvMin.y + (pic.uvMax.y - pic.uvMin.y) * f.y};
    return map->windowOrigin() + Vec2{uv.x * MiniMap::kWindowSize, uv.y * MiniMap::kWindowSize};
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
  map->setLayer({0, 0}, 64, ground, shapes);
  items();  // one texel a pixel: four a metre
  ASSERT_TRUE(map->hasLayer());
  EXPECT_FLOAT_EQ(map->texelsPerMetre(), 4);
  EXPECT_EQ(map->picture().width, 256);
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

TEST_F(Map, ThePictureHasATexelAPixelWhileTheWindowHoldsTheFrame) {
  map->setLayer({0, 0}, 100, {0, 0, 0, 1}, {});
  struct Row {
    bool headingUp;
    float pixelScale;
    float perMetre;  // texels
  };
  // Too many to hold: the frame's half (or half diagonal) in texels is at most the window's half
  // less two.
  const float most = MiniMap::kWindowSize / 2 - 2, halfDiagonal = 25 * std::sqrt(2.0f);
  const Row rows[] = {
      {false, 1, 4},      // 200 units for 50 m
      {false, 1.25f, 5},  // a larger window: more texels, the frame's 250 pixels still fit
      {false, 2, most / 25}, {true, 1, 4}, {true, 1.25f, std::min(5.0f, most / halfDiagonal)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.pixelScale);
    map->headingUp = r.headingUp;
    items(r.pixelScale);
    EXPECT_NEAR(map->texelsPerMetre(), r.perMetre, 1e-3f);
    EXPECT_EQ(map->picture().width, int(std::ceil(100 * r.perMetre - 1e-3f)));
  }
}

TEST_F(Map, NorthUpTheMapMovesWholePixelsAndTheMarkersWithIt) {
  // A bright square at the bay, so the window can be checked against the picture as well.
  SceneObject* bay = engine.createObject("Bay");
  const Color green{0, 1, 0, 1};
  const float xs[] = {0.0f, 0.1f, 0.2f, 0.37f, 40.0f, 40.6f};
  std::vector<MiniMap::Shape> squares;
  for (float x : xs) squares.push_back({{x + 10, 0}, {2, 2}, 0, Color::white(), 0});
  map->setLayer({0, 0}, 200, {0, 0, 0, 1}, squares);
  map->markers = {{bay, {4, 6}, green, 0, false}};
  Vec2 firstWindow{-1, -1};
  for (float x : xs) {
    SCOPED_TRACE(x);
    car->transform().setPosition({x, 0, -5});
    bay->transform().setPosition({x + 10, 0, 0});
    auto list = items();
    const UiDrawItem* pic = picture(list);
    ASSERT_TRUE(pic);
    // The frame's corner on a texel's corner.
    float u0 = pic->uvMin.x * MiniMap::kWindowSize;
    EXPECT_NEAR(u0, std::round(u0), 1e-3f);
    EXPECT_GE(pic->uvMin.x, 0);
    EXPECT_LE(pic->uvMax.x, 1);
    // The marker lies on the bay's texel of the picture, whatever the fraction of a pixel.
    const UiDrawItem* marker = nullptr;
    for (auto& it : list)
      if (it.color == green) marker = &it;
    ASSERT_TRUE(marker);
    Vec2 t = texelUnder(*pic, marker->center), want = map->texelOf({x + 10, 0});
    EXPECT_NEAR(t.x, want.x, 1e-3f);
    EXPECT_NEAR(t.y, want.y, 1e-3f);
    // And the window the atlas has shows the square there.
    Vec2 w = t - map->windowOrigin();
    EXPECT_EQ(map->window().color(int(w.x), int(w.y)), Color::white());
    if (x == 0) firstWindow = map->windowOrigin();
  }
  EXPECT_NE(map->windowOrigin().x, firstWindow.x) << "40 m on, the window was cut again";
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
    Vec2 car2 = map->texelOf({0, -5});
    if (!r.headingUp) {
      // Cut to the frame through its texture, one texel a unit, the car's texel in the middle.
      EXPECT_FALSE(pic->clipped);
      EXPECT_NEAR(pic->center.x, 640, 0.01f);
      EXPECT_NEAR(pic->size.x, 200, 0.01f);
      EXPECT_NEAR((pic->uvMax.x - pic->uvMin.x) * MiniMap::kWindowSize, 200, 1e-3f);
      Vec2 mid = texelUnder(*pic, {640, 360});
      EXPECT_NEAR(mid.x, car2.x, 1e-3f);
      EXPECT_NEAR(mid.y, car2.y, 1e-3f);
    } else {
      // The whole window, turned about the car's point, which sits at the map's centre, and
      // clipped to the frame.
      EXPECT_TRUE(pic->clipped);
      EXPECT_NEAR(pic->rotation, 90, 0.01f);
      EXPECT_NEAR(pic->size.x, MiniMap::kWindowSize * 4 / map->texelsPerMetre(), 0.01f);
      Vec2 pivot{pic->center.x - pic->size.x / 2 + pic->pivot.x * pic->size.x,
                 pic->center.y - pic->size.y / 2 + pic->pivot.y * pic->size.y};
      EXPECT_NEAR(pivot.x, 640, 0.01f);
      EXPECT_NEAR(pivot.y, 360, 0.01f);
      car2 = map->texelOf({0, -5});
      Vec2 at =
          map->windowOrigin() + Vec2{pic->pivot.x, 1 - pic->pivot.y} * float(MiniMap::kWindowSize);
      EXPECT_NEAR(at.x, car2.x, 1e-3f);
      EXPECT_NEAR(at.y, car2.y, 1e-3f);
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

TEST_F(Map, TheUiDrawsItInTwoBatchesAndOnlyItsFrameWithoutATarget) {
  map->setLayer({0, 0}, 80, {0, 0, 0, 1}, {});
  SceneObject* bay = engine.createObject("Bay");
  bay->transform().setPosition({5, 0, 5});
  map->markers = {{bay, {4, 6}, Color::white(), 2, true}};
  // North-up the picture is copied a texel a pixel, and the bay's outline, the arrow and the
  // frame are one draw of plain colour; heading-up the turned picture is filtered and clipped.
  using Fill = Canvas2D::Fill;
  auto fills = [&] {
    engine.step(1.0 / 60);
    Canvas2D canvas;
    canvas.begin({1280, 720}, 1280, 720);
    drawUiList(ui->drawList(), canvas);
    std::vector<std::pair<Fill, bool>> out;
    for (auto& b : canvas.batches()) out.push_back({b.fill, b.clipped});
    return out;
  };
  using Batches = std::vector<std::pair<Fill, bool>>;
  EXPECT_EQ(fills(), (Batches{{Fill::Nearest, false}, {Fill::Flat, false}}));
  EXPECT_GE(ui->drawList().items.size(), 1u + 4 + 4 + 4);
  map->headingUp = true;
  car->transform().setRotation(Quat::euler(0, 30, 0));
  EXPECT_EQ(fills(), (Batches{{Fill::Linear, true}, {Fill::Flat, false}}));

  map->setTarget(nullptr);  // the target went away: the background and the frame
  fills();
  EXPECT_EQ(ui->drawList().items.size(), 5u);
  map->object().setActive(false);  // the option turned it off
  fills();
  EXPECT_TRUE(ui->drawList().items.empty());
}
