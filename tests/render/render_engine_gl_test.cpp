// The render pass inside the engine's frame: scene objects with renderers and a camera, the scene's
// sky, the UI drawn through the game's hook-up, and the screenshot the game executable saves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/render/components.h"
#include "platform/render/game_render.h"
#include "platform/ui/controls.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/ui_draw.h"
#include "platform/ui/ui_system.h"

using namespace pf;

// Leak checking is off for this program: at exit the checker's own thread walk crashes among the
// software GL driver's threads (memory errors are still caught while the cases run).
extern "C" int __lsan_is_turned_off() { return 1; }

namespace {

constexpr int kW = 320, kH = 180;

const bool kOffscreen = [] { return setenv("SDL_VIDEODRIVER", "offscreen", 0) == 0; }();

class EngineGl : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowDesc d;
    d.width = kW;
    d.height = kH;
    d.hidden = true;
    d.vsync = false;
    ASSERT_TRUE(window.open(d));
    engine.headless = false;
    engine.input().setWindowSize(kW, kH);
    installUi(engine);
    rs = installRenderer(engine);
    ASSERT_TRUE(rs);
    drawUiWithRenderer(engine, *rs);
    // A grey floor, a red box 5 m ahead of a camera at eye height.
    floor = engine.createObject("Floor");
    auto* f = floor->addBehaviour<MeshRenderer>();
    f->mesh = "plane";
    f->size = {100, 0, 100};
    f->color = {0.5f, 0.5f, 0.5f};
    box = engine.createObject("Box");
    box->transform().setPosition({0, 1, 0});
    box->addBehaviour<MeshRenderer>()->color = {1, 0, 0};
    SceneObject* eye = engine.createObject("Eye");
    eye->transform().setPosition({0, 1, -5});
    eye->addBehaviour<Camera>();
  }

  void TearDown() override { setTextMeasurer(nullptr); }

  Pixmap frame() {
    engine.step(1 / 60.0);
    Pixmap img = rs->renderer().readPixels();
    window.swap();
    return img;
  }

  Window window;
  Engine engine{EngineOptions{"", "", true}};
  RenderSystem* rs = nullptr;
  SceneObject* floor = nullptr;
  SceneObject* box = nullptr;
};

bool reddish(Color c) { return c.r > 0.45f && c.g < 0.25f && c.b < 0.25f; }
bool redDominates(Color c) {
  return c.r > 0.08f && c.r > 2 * c.g && c.r > 1.5f * c.b;
}  // dim light

}  // namespace

TEST_F(EngineGl, ActiveRenderersAndCamerasAreDrawnEachFrame) {
  Pixmap img = frame();
  EXPECT_TRUE(reddish(img.color(kW / 2, kH / 2)));
  EXPECT_GT(img.color(kW / 2, 3).b, 0.6f);  // day sky
  // Hiding the renderer (not the object) takes the box out of the next frame.
  box->get<MeshRenderer>()->setEnabled(false);
  EXPECT_FALSE(reddish(frame().color(kW / 2, kH / 2)));
  box->get<MeshRenderer>()->setEnabled(true);
  // Without an enabled camera only the UI layer would show: the 3D view is gone.
  engine.find("Eye")->setActive(false);
  Pixmap none = frame();
  EXPECT_FALSE(reddish(none.color(kW / 2, kH / 2)));
  EXPECT_EQ(rs->renderer().stats().cameras, 0);
}

// A renderer that has stood still long enough to count as level geometry still shows each change
// in the very next frame: its colour (own or by a shared call), its mesh fields, its own move and
// a move of its parent.
TEST_F(EngineGl, AStillRendererShowsEachChangeAtOnce) {
  auto* r = box->get<MeshRenderer>();
  SceneObject* holder = engine.createObject("Holder");
  box->setParent(holder);
  for (int i = 0; i < 40; ++i) frame();
  ASSERT_TRUE(reddish(frame().color(kW / 2, kH / 2)));
  auto bluish = [](Color c) { return c.b > 0.45f && c.r < 0.25f && c.g < 0.25f; };
  struct Row {
    const char* change;
    std::function<void()> apply;
    int probeX;  // pixels right of the middle
    bool expected;
    std::function<bool(Color)> looks = reddish;
  };
  const Row rows[] = {
      {"colour field",
       [&] {
         r->color = {0, 0, 1};
       },
       0, true, bluish},
      {"SetColor",
       [&] {
         r->SetColor({1, 0, 0});
       },
       0, true},
      {"wider",
       [&] {
         r->size = {6, 1, 1};
       },
       60, true},
      {"natural size", [&] { r->size = {}; }, 60, false},
      {"mesh kind", [&] { r->mesh = "plane"; }, 0, false},  // edge-on at eye height
      {"mesh kind back", [&] { r->mesh = "box"; }, 0, true},
      {"own move",
       [&] {
         box->transform().setLocalPosition({3, 1, 0});
       },
       0, false},
      {"own move back",
       [&] {
         box->transform().setLocalPosition({0, 1, 0});
       },
       0, true},
      {"parent move",
       [&] {
         holder->transform().setPosition({-3, 0, 0});
       },
       0, false},
      {"parent back",
       [&] {
         holder->transform().setPosition({0, 0, 0});
       },
       0, true},
  };
  for (const Row& row : rows) {
    row.apply();
    Color c = frame().color(kW / 2 + row.probeX, kH / 2);
    EXPECT_EQ(row.looks(c), row.expected) << row.change;
    for (int i = 0; i < 40; ++i) frame();  // still again before the next change
  }
}

TEST_F(EngineGl, TheSceneSkyAndQualityApply) {
  SceneObject* skyObj = engine.createObject("Night Sky");
  auto* night = skyObj->addBehaviour<SkyMaterial>();
  night->preset = "Night";
  night->stars = 0;  // only the snow below may brighten the sky
  RenderSettings::setSky(night);
  QualitySettings::setLevel(0);  // half resolution, no shadows: still the full window
  Pixmap img = frame();
  EXPECT_LT(img.color(kW / 2, 3).b, 0.3f);
  // Snow switched on by activating its object: flakes show against the dark sky.
  auto brightInSky = [](const Pixmap& p) {
    int n = 0;
    for (int y = 0; y < kH / 3; ++y)
      for (int x = 0; x < kW; ++x) n += p.color(x, y).r > 0.5f;
    return n;
  };
  SceneObject* snow = engine.createObject("Snow");
  snow->setActive(false);
  snow->addBehaviour<WeatherParticles>()->kind = "Snow";
  EXPECT_EQ(brightInSky(frame()), 0);
  snow->setActive(true);
  EXPECT_GT(brightInSky(frame()), 5);
  EXPECT_EQ(img.width, kW);
  EXPECT_TRUE(redDominates(img.color(kW / 2, kH / 2)));
  QualitySettings::setLevel(QualitySettings::kDefaultLevel);
}

// The UI system's draw list reaches the canvas on top of the 3D view.
TEST_F(EngineGl, UiDrawsOverTheSceneAndTheScreenshotSavesIt) {
  SceneObject* canvasObj = engine.createObject("Canvas");
  canvasObj->addBehaviour<Canvas>()->referenceSize = {kW, kH};
  auto* full = canvasObj->addBehaviour<RectTransform>();
  full->anchorMin = {0, 0};
  full->anchorMax = {1, 1};
  full->sizeDelta = {0, 0};
  SceneObject* panel = canvasObj->createChild("Panel");
  auto* rt = panel->addBehaviour<RectTransform>();
  rt->anchorMin = rt->anchorMax = {0, 1};  // top-left corner
  rt->sizeDelta = {60, 40};
  rt->anchoredPosition = {40, -30};
  panel->addBehaviour<pf::Image>()->color = {0, 1, 0, 1};

  engine.step(1 / 60.0);  // draws; read before the swap, as the game executable does
  std::string path = (std::filesystem::temp_directory_path() / ("pf_engine_shot-" + std::to_string(::getpid()) + ".png")).string();
  ASSERT_TRUE(saveScreenshot(window, path));
  Pixmap img = rs->renderer().readPixels();
  window.swap();
  Color ui = img.color(40, 30);
  EXPECT_GT(ui.g, 0.8f);
  EXPECT_LT(ui.r, 0.2f);
  EXPECT_TRUE(reddish(img.color(kW / 2, kH / 2)));  // the scene is still there around it
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
  std::filesystem::remove(path);
}

// F3 shows where the frame's time goes: a dark panel of figures at the top left, over the sky; the
// renderer's passes and draw calls reach the engine's profiler whether it is shown or not.
TEST_F(EngineGl, F3ShowsTheFrameProfilerAndThePassesAreTimed) {
  auto press = [&](Key k) {
    engine.input().queueKey(k, true);
    Pixmap img = frame();
    engine.input().queueKey(k, false);
    return img;
  };
  Pixmap plain = frame();
  const FrameSample& f = engine.profiler().current();  // the frame just stepped, before the next
  EXPECT_GT(f.stage(FrameStage::Scene), 0);
  EXPECT_GT(f.stage(FrameStage::Canvas), 0);
  EXPECT_EQ(f.stage(FrameStage::Shadow), 0);  // the default quality has no shadow map
  EXPECT_EQ(f.drawCalls, rs->renderer().stats().drawCalls);
  EXPECT_GT(f.drawCalls, 0);
  EXPECT_FALSE(rs->profilerShown());

  Pixmap shown = press(Key::F3);
  EXPECT_TRUE(rs->profilerShown());
  Color sky = plain.color(30, 12), panel = shown.color(30, 12);
  EXPECT_GT(sky.b, 0.6f);
  EXPECT_LT(panel.b, sky.b * 0.6f);
  int bright = 0;  // the figures: light text on the dark panel
  for (int y = 8; y < 60; ++y)
    for (int x = 12; x < 120; ++x) bright += shown.color(x, y).r > 0.7f;
  EXPECT_GT(bright, 20);

  frame();
  press(Key::F3);
  EXPECT_FALSE(rs->profilerShown());
  EXPECT_GT(frame().color(30, 12).b, 0.6f);
}

// A camera that clears the whole window to the sky hides every camera drawn before it: those are
// not drawn. One that clears only depth, or covers part of the window, leaves them to be seen.
TEST_F(EngineGl, ACameraHiddenUnderAWholeWindowCameraIsNotDrawn) {
  SceneObject* top = engine.createObject("Backdrop");
  top->transform().setPosition({0, 1, -5});
  top->transform().lookAt({0, 1, -20});  // away from the box
  auto* cam = top->addBehaviour<Camera>();
  cam->depth = 1;
  struct Row {
    const char* clear;
    Vec2 size;
    int drawn;
    bool boxSeen;  // the box is in the eye camera's middle and off the backdrop's
  } rows[] = {
      {"Sky", {1, 1}, 1, false}, {"Depth", {1, 1}, 2, true}, {"Sky", {0.3f, 0.3f}, 2, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.clear) + " " + std::to_string(r.size.x));
    cam->clearFlags = r.clear;
    cam->viewportSize = r.size;
    cam->viewportPosition = {0, 0};
    Pixmap img = frame();
    EXPECT_EQ(rs->renderer().stats().cameras, r.drawn);
    EXPECT_EQ(reddish(img.color(kW / 2, kH / 2)), r.boxSeen);
  }
}

// Auto's scale reaches the renderer; a fixed choice never draws above the quality's own scale.
TEST_F(EngineGl, TheSceneResolutionChoiceScalesTheSceneOnly) {
  QualitySettings::setLevel(QualitySettings::kDefaultLevel);
  QualitySettings::setResolution(75);
  EXPECT_FLOAT_EQ(rs->sceneScale(), 0.75f);
  Pixmap img = frame();
  EXPECT_EQ(img.width, kW);
  EXPECT_TRUE(reddish(img.color(kW / 2, kH / 2)));
  QualitySettings::setLevel(0);  // Very Low draws at half: 75% is not more
  EXPECT_FLOAT_EQ(rs->sceneScale(), 0.5f);
  QualitySettings::setLevel(QualitySettings::kDefaultLevel);
  QualitySettings::setResolution(DynamicResolution::kAuto);
  for (int i = 0; i < 40; ++i) rs->frameWork(i * 0.02, 0.030, 1 / 60.0);  // slow frames
  EXPECT_LT(rs->sceneScale(), 1.0f);
  EXPECT_TRUE(reddish(frame().color(kW / 2, kH / 2)));
  QualitySettings::setResolution(100);
  EXPECT_FLOAT_EQ(rs->sceneScale(), 1.0f);
}
