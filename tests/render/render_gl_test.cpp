// Draws small known scenes into a real GL context and reads pixels back.
#include <dlfcn.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "platform/render/renderer.h"
#include "platform/render/window.h"

using namespace pf;

namespace {

constexpr int kW = 320, kH = 180;

// The offscreen driver draws without a display; a caller may still pick another one. Mesa's
// software driver is kept loaded to the end so that LeakSanitizer can name it in its reports (and
// the suppression for its own allocations applies) instead of showing an unknown module.
const bool kEnvironmentReady = [] {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
  return true;
}();

class RenderGl : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowDesc d;
    d.width = kW;
    d.height = kH;
    d.hidden = true;
    d.vsync = false;
    ASSERT_TRUE(window.open(d)) << "no GL window (SDL_VIDEODRIVER=offscreen expected)";
    ASSERT_TRUE(renderer.init());
    Environment env = Environment::day();
    env.fog = false;
    renderer.setEnvironment(env);
  }

  // A camera 5 m behind the origin, looking along +Z, 1 m up.
  static CameraView camera(float depth = 0) {
    CameraView c;
    c.position = {0, 1, -5};
    c.fov = 60;
    c.depth = depth;
    return c;
  }

  DrawItem box(Color c, Vec3 at, Vec3 size = {1, 1, 1}) {
    DrawItem it;
    it.mesh = renderer.mesh({MeshKind::Box});
    it.material.color = c;
    it.model = Mat4::trs(at, {}, size);
    return it;
  }

  DrawItem ground() {
    DrawItem it;
    it.mesh = renderer.mesh({MeshKind::Plane, {100, 0, 100}});
    it.material.color = {0.5f, 0.5f, 0.5f};
    return it;
  }

  Pixmap frame(const std::function<void()>& submit) {
    renderer.beginFrame(window.drawableWidth(), window.drawableHeight());
    submit();
    renderer.endFrame();
    Pixmap img = renderer.readPixels();
    window.swap();
    return img;
  }

  Window window;
  Renderer renderer;
};

bool reddish(Color c) { return c.r > 0.45f && c.g < 0.25f && c.b < 0.25f; }
bool bluish(Color c) { return c.b > 0.45f && c.r < 0.3f && c.g < 0.3f; }
bool greenish(Color c) { return c.g > 0.45f && c.r < 0.3f && c.b < 0.3f; }
bool skyish(Color c) { return c.b > 0.6f && c.b > c.r + 0.1f; }
std::string str(Color c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

}  // namespace

// The tutorial case: a red box in front of the camera on a grey ground, day sky above.
TEST_F(RenderGl, RedBoxInTheMiddleSkyAtTheTop) {
  for (int quality : {3, 0}) {  // high (shadows, full resolution) and very low (half resolution)
    renderer.setQuality(defaultQualityLevels()[quality]);
    Pixmap img = frame([&] {
      renderer.submit(ground());
      renderer.submit(box({1, 0, 0}, {0, 1, 0}));
      renderer.addCamera(camera());
    });
    ASSERT_EQ(img.width, kW);
    ASSERT_EQ(img.height, kH);
    Color mid = img.color(kW / 2, kH / 2), top = img.color(kW / 2, 3),
          bottom = img.color(kW / 2, kH - 3);
    EXPECT_TRUE(reddish(mid)) << "quality " << quality << " centre " << str(mid);
    EXPECT_TRUE(skyish(top)) << "quality " << quality << " top " << str(top);
    EXPECT_NEAR(bottom.r, bottom.b, 0.1f) << "ground is grey: " << str(bottom);
    EXPECT_GT(renderer.stats().drawCalls, 0);
  }
}

// Faces are culled by winding: from inside a box nothing of it is drawn, from outside it is.
TEST_F(RenderGl, BackFacesAreCulled) {
  Pixmap inside = frame([&] {
    renderer.submit(box({1, 0, 0}, {0, 1, -5}, {4, 4, 4}));
    renderer.addCamera(camera());
  });
  EXPECT_TRUE(skyish(inside.color(kW / 2, 3)));
  EXPECT_FALSE(reddish(inside.color(kW / 2, kH / 2)));
}

// Several cameras: drawn by depth, so the highest depth ends on top.
TEST_F(RenderGl, CamerasDrawInDepthOrder) {
  struct Row {
    float blueDepth;
    bool blueOnRight;
  };
  for (Row r : {Row{1, true}, Row{-1, false}}) {
    Pixmap img = frame([&] {
      renderer.submit(box({1, 0, 0}, {0, 1, 0}));
      renderer.submit(box({0, 0, 1}, {0, 1, 100}));
      CameraView red = camera(0);
      CameraView blue = camera(r.blueDepth);
      blue.position = {0, 1, 95};
      blue.viewport = {0.5f, 0, 0.5f, 1};  // right half, clears to sky
      renderer.addCamera(blue);            // added first on purpose: depth decides, not order
      renderer.addCamera(red);
    });
    Color right = img.color(kW * 3 / 4, kH / 2);
    EXPECT_EQ(bluish(right), r.blueOnRight) << "blue depth " << r.blueDepth << ": " << str(right);
    EXPECT_EQ(renderer.stats().cameras, 2);
  }
}

// Transparent things blend over what is behind, and among them a higher sorting order wins.
TEST_F(RenderGl, TransparentSortingOrder) {
  struct Row {
    int greenOrder, blueOrder;
    bool greenOnTop;
  };
  for (Row r : {Row{1, 0, true}, Row{0, 1, false}}) {
    Pixmap img = frame([&] {
      for (auto [c, order] : {std::pair{Color{0, 1, 0, 0.85f}, r.greenOrder},
                              std::pair{Color{0, 0, 1, 0.85f}, r.blueOrder}}) {
        DrawItem it = box(c, {0, 1, 0}, {2, 2, 0.1f});
        it.material.transparent = true;
        it.material.unlit = true;
        it.sortingOrder = order;
        renderer.submit(it);
      }
      renderer.addCamera(camera());
    });
    Color mid = img.color(kW / 2, kH / 2);
    EXPECT_EQ(mid.g > mid.b, r.greenOnTop) << str(mid);
    EXPECT_GT(mid.r + 0.2f, 0.0f);
  }
}

// A deck flush with the ground (its top in the ground's plane) flickers through it unless it has
// a higher sorting order: then it wins every pixel, near and far.
TEST_F(RenderGl, AHigherOrderWinsInTheGroundsPlane) {
  Pixmap img = frame([&] {
    renderer.submit(ground());
    DrawItem deck = box({1, 0, 0}, {0, -0.15f, 20}, {6, 0.3f, 40});
    deck.sortingOrder = 1;
    renderer.submit(deck);
    renderer.addCamera(camera());
  });
  int ground = 0, seen = 0;
  // The deck from its near end, 5 m ahead, to about 20 m ahead.
  for (int y = kH / 2 + 8; y < kH / 2 + 28; y += 2)
    for (int x = kW / 2 - 6; x <= kW / 2 + 6; x += 3, ++seen) ground += !reddish(img.color(x, y));
  EXPECT_EQ(ground, 0) << "of " << seen << " pixels";
}

// Fog and the draw distance: a box beyond the quality's draw distance is not drawn at all.
TEST_F(RenderGl, DrawDistanceCullsFarObjects) {
  QualityLevel q = defaultQualityLevels()[3];
  q.drawDistance = 50;
  renderer.setQuality(q);
  Pixmap img = frame([&] {
    renderer.submit(box({1, 0, 0}, {0, 1, 80}, {20, 20, 1}));
    renderer.addCamera(camera());
  });
  EXPECT_EQ(renderer.stats().culled, 1);
  EXPECT_TRUE(skyish(img.color(kW / 2, kH / 2)) || !reddish(img.color(kW / 2, kH / 2)));
}

// Level geometry casts into a shadow map kept between frames; what moves casts into a copy of it.
// Whatever the history, a frame must show exactly the shadows of a map drawn afresh: a still caster
// that moves or goes redraws the kept map, and a moving one leaves no trail in it.
TEST_F(RenderGl, KeptShadowMapFollowsItsCasters) {
  renderer.setQuality(defaultQualityLevels()[3]);
  struct Pose {
    float x;  // the plate's place, NAN = gone
    bool still;
  };
  struct Row {
    const char* name;
    std::vector<Pose> frames;
  };
  const Row rows[] = {
      {"a still caster moves", {{-1, true}, {-1, true}, {1, true}}},
      {"a still caster starts moving", {{-1, true}, {-1, true}, {1, false}}},
      {"a moving caster moves", {{-1, false}, {-1, false}, {1, false}}},
      {"a moving caster stops", {{-1, false}, {1, true}, {1, true}}},
      {"a still caster goes", {{-1, true}, {-1, true}, {NAN, true}}},
  };
  auto draw = [&](Pose p) {
    return frame([&] {
      DrawItem g = ground();
      g.still = true;
      renderer.submit(g);
      if (!std::isnan(p.x)) {
        DrawItem plate = box({0.9f, 0.9f, 0.9f}, {p.x, 1.4f, 1}, {1.5f, 0.1f, 1.5f});
        plate.still = p.still;
        renderer.submit(plate);
      }
      renderer.addCamera(camera());
    });
  };
  auto differing = [](const Pixmap& a, const Pixmap& b) {
    int n = 0;
    for (size_t i = 0; i < a.pixels.size(); i += 4)
      n += std::memcmp(&a.pixels[i], &b.pixels[i], 3) != 0;
    return n;
  };
  // The plate's shadow shows at all: shadows on and off differ.
  renderer.setQuality(defaultQualityLevels()[2]);
  Pixmap shadowless = draw({1, false});
  renderer.setQuality(defaultQualityLevels()[3]);
  ASSERT_GT(differing(draw({1, false}), shadowless), 100);
  for (const Row& row : rows) {
    Pixmap last;
    for (const Pose& p : row.frames) last = draw(p);
    // Drawn afresh: the plate moving (so not in the kept map), the kept map holding the ground.
    Pixmap fresh = draw({row.frames.back().x, false});
    EXPECT_EQ(differing(last, fresh), 0) << row.name;
  }
}

// At night each thing is lit only by the lamps that reach it. A floor laid as tiles (turned a
// quarter, so their bounds must follow the turn) shows the same pools as one big slab that every
// lamp reaches, at the edges of each lamp's range and of the headlight's cone too.
TEST_F(RenderGl, LampsLightTilesAsTheyLightOneSlab) {
  // No moon: its highlight is worked out per corner, so it differs between a slab and tiles.
  Environment env = Environment::night();
  env.fog = false;
  env.sunIntensity = 0;
  renderer.setEnvironment(env);
  CameraView cam;
  cam.position = {0, 7, -9};
  cam.rotation = Quat::lookRotation(Vec3{0, -0.55f, 1}.normalized());
  auto lamp = [](Vec3 at, float range) {
    LightSource l;
    l.position = at;
    l.range = range;
    l.intensity = 2.6f;
    return l;
  };
  LightSource headlight = lamp({1, 1, -2}, 20);
  headlight.direction = {0.2f, -0.25f, 1};
  headlight.spotAngle = 55;
  const LightSource lights[] = {lamp({-3, 2.5f, 3}, 7), lamp({4, 2.5f, 9}, 6),
                                lamp({-1, 2.5f, 17}, 8), headlight};
  auto draw = [&](bool tiles, bool lit) {
    return frame([&] {
      if (tiles) {
        DrawItem t = ground();
        t.mesh = renderer.mesh({MeshKind::Plane, {5, 0, 10}});
        for (int i = 0; i < 10; ++i)
          for (int k = 0; k < 20; ++k) {
            t.model =
                Mat4::trs({-45.0f + 10 * i, 0, -47.5f + 5 * k}, Quat::euler(0, 90, 0), {1, 1, 1});
            renderer.submit(t);
          }
      } else {
        renderer.submit(ground());
      }
      if (lit)
        for (const LightSource& l : lights) renderer.addLight(l);
      renderer.addCamera(cam);
    });
  };
  for (int quality : {2, 0}) {
    renderer.setQuality(defaultQualityLevels()[quality]);
    Pixmap slab = draw(false, true), tiled = draw(true, true), dark = draw(true, false);
    int worst = 0, pooled = 0;
    for (size_t i = 0; i < slab.pixels.size(); i += 4) {
      pooled += tiled.pixels[i] > dark.pixels[i] + 12;
      for (size_t c = 0; c < 3; ++c)
        worst = std::max(worst, std::abs(slab.pixels[i + c] - tiled.pixels[i + c]));
    }
    EXPECT_GT(pooled, kW * kH / 10) << "quality " << quality << ": the lamps light the floor";
    EXPECT_LE(worst, 2) << "quality " << quality;
  }
}

// A plain prop past the quality's LOD distance is lit at its corners only: it looks as it did lit
// for every pixel, in fog or not, by day and at night where no lamp reaches it.
TEST_F(RenderGl, AFarPlainPropLooksAsItDidLitPerPixel) {
  for (bool fog : {false, true}) {
    SCOPED_TRACE(fog ? "fog" : "clear");
    Environment env = Environment::day();
    env.fog = fog;
    env.fogStart = 5, env.fogEnd = 60;
    renderer.setEnvironment(env);
    auto draw = [&](float lod) {
      QualityLevel q = defaultQualityLevels()[2];
      q.lodDistance = lod;
      renderer.setQuality(q);
      return frame([&] {
        DrawItem pole;
        pole.mesh = renderer.mesh({MeshKind::Cylinder});
        pole.material.color = {0.8f, 0.3f, 0.2f};
        pole.model = Mat4::trs({0, 1, 20}, {}, {3, 6, 3});
        renderer.submit(pole);
        renderer.addCamera(camera());
      });
    };
    Pixmap near = draw(500), far = draw(2);
    EXPECT_GT(renderer.stats().drawCalls, 0);
    // Down the facet that faces the camera (the lighter level has fewer, wider facets).
    for (int dy : {-12, 0, 12}) {
      Color a = near.color(kW / 2, kH / 2 + dy), b = far.color(kW / 2, kH / 2 + dy);
      EXPECT_NEAR(a.r, b.r, 0.03f) << dy << ": " << str(a) << " / " << str(b);
      EXPECT_NEAR(a.g, b.g, 0.03f) << dy;
      EXPECT_NEAR(a.b, b.b, 0.03f) << dy;
    }
  }
}

// Lamps that never move light the ground from the lamp map: the same pools as worked out for each
// pixel (within the map's half-metre texels), with the headlight still per pixel beside them.
TEST_F(RenderGl, StillLampsLightTheGroundAsTheyDidPerPixel) {
  Environment env = Environment::night();
  env.fog = false;
  env.sunIntensity = 0;
  renderer.setEnvironment(env);
  renderer.setQuality(defaultQualityLevels()[2]);
  CameraView cam;
  cam.position = {0, 7, -9};
  cam.rotation = Quat::lookRotation(Vec3{0, -0.55f, 1}.normalized());
  auto lamp = [](Vec3 at, float range, bool still) {
    LightSource l;
    l.position = at;
    l.range = range;
    l.intensity = 2.6f;
    l.still = still;
    return l;
  };
  LightSource headlight = lamp({1, 1, -2}, 20, false);
  headlight.direction = {0.2f, -0.25f, 1};
  headlight.spotAngle = 55;
  auto draw = [&](bool still, bool lit) {
    return frame([&] {
      renderer.submit(ground());
      if (lit)
        for (const LightSource& l : {lamp({-3, 4.8f, 3}, 9, still), lamp({4, 4.8f, 9}, 8, still),
                                     lamp({-1, 4.8f, 17}, 10, still), headlight})
          renderer.addLight(l);
      renderer.addCamera(cam);
    });
  };
  Pixmap perPixel = draw(false, true), baked = draw(true, true), dark = draw(false, false);
  int pooled = 0, worst = 0;
  long total = 0;
  for (size_t i = 0; i < baked.pixels.size(); i += 4) {
    pooled += baked.pixels[i] > dark.pixels[i] + 12;
    for (size_t c = 0; c < 3; ++c) {
      int d = std::abs(baked.pixels[i + c] - perPixel.pixels[i + c]);
      worst = std::max(worst, d);
      total += d;
    }
  }
  EXPECT_GT(pooled, kW * kH / 10);
  EXPECT_LE(worst, 12);
  EXPECT_LT(double(total) / (baked.pixels.size() / 4 * 3), 1.5);
}

// A menu's dimming colour over the whole window, drawn first on the canvas, is mixed into the
// scene as it is drawn instead of blended over it: the same picture (sky, opaque and see-through
// things, rain, at full and half size) as the same quad blended over the window, which it is when
// anything comes before it.
TEST_F(RenderGl, ADimmedSceneLooksAsUnderItsDimmingQuad) {
  Environment env = Environment::overcast();
  env.fog = false;
  renderer.setEnvironment(env);
  Weather rain;
  rain.kind = Weather::Kind::Rain;
  rain.density = 1;
  renderer.setWeather(rain);
  for (int quality : {2, 0}) {
    SCOPED_TRACE(quality);
    renderer.setQuality(defaultQualityLevels()[quality]);
    auto draw = [&](bool blended) {
      return frame([&] {
        renderer.submit(ground());
        renderer.submit(box({1, 0.2f, 0.1f}, {-1, 1, 2}));
        DrawItem glass = box({0.2f, 0.5f, 1, 0.5f}, {1, 1, 1});
        glass.material.transparent = true;
        renderer.submit(glass);
        renderer.addCamera(camera());
        Canvas2D& c = renderer.canvas();
        c.begin(Vec2{float(kW), float(kH)}, kW, kH);
        Quad2D first;  // a pixel in the corner comes first: the dimming quad is then blended
        first.rect = {0, 0, 1, 1};
        if (blended) c.drawQuad(first);
        Quad2D dim;
        dim.rect = {0, 0, float(kW), float(kH)};
        dim.color = {0.13f, 0.2f, 0.29f, 0.6f};
        c.drawQuad(dim);
        EXPECT_EQ(c.sceneTint().has_value(), !blended);
      });
    };
    Pixmap blended = draw(true), mixed = draw(false);
    int worst = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = y == kH - 1 ? 1 : 0; x < kW; ++x)  // not the corner pixel
        for (int ch = 0; ch < 3; ++ch)
          worst = std::max(worst, std::abs(int(blended.at(x, y)[ch]) - int(mixed.at(x, y)[ch])));
    EXPECT_LE(worst, 2) << "out of 255";
    EXPECT_FALSE(reddish(mixed.color(kW / 2 - 20, kH / 2)));  // dimmed, not the box's own red
  }
}

// The 2D layer on top of the scene: plain quads, horizontal and radial fill, and a text label.
TEST_F(RenderGl, CanvasQuadsFillsAndText) {
  Pixmap img = frame([&] {
    Canvas2D& c = renderer.canvas();
    c.begin(Vec2{320, 180}, kW, kH);  // one canvas unit per pixel, y up
    c.drawRect({0, 0, 320, 180}, {0, 0, 0, 1});
    Quad2D bar;
    bar.rect = {10, 150, 100, 20};
    bar.color = {0, 1, 0, 1};
    bar.fill = FillMethod::Horizontal;
    bar.fillAmount = 0.5f;
    c.drawQuad(bar);
    Quad2D pie;
    pie.rect = {200, 100, 60, 60};
    pie.color = {1, 0, 0, 1};
    pie.fill = FillMethod::Radial360;
    pie.fillOrigin = 2;  // from the top, clockwise: a quarter covers the top-right
    pie.fillAmount = 0.25f;
    c.drawQuad(pie);
    TextStyle st;
    st.size = 40;
    st.bold = true;
    st.color = {1, 1, 1, 1};
    c.drawText("HUD", {10, 10, 200, 60}, st);
  });
  auto at = [&](int x, int yUp) { return img.color(x, kH - 1 - yUp); };
  EXPECT_TRUE(greenish(at(30, 160)));
  EXPECT_FALSE(greenish(at(90, 160)));  // beyond the fill
  EXPECT_TRUE(reddish(at(245, 145)));   // top-right quarter of the pie
  EXPECT_FALSE(reddish(at(215, 145)));  // top-left
  EXPECT_FALSE(reddish(at(245, 115)));  // bottom-right
  // Text: bright pixels inside the measured block, none outside it.
  TextStyle st;
  st.size = 40;
  st.bold = true;
  TextLayout l = layoutText("HUD", st, {10, 10, 200, 60});
  int inside = 0, outside = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      bool bright = at(x, y).r > 0.7f && at(x, y).g > 0.7f;
      bool in = x >= l.bounds.x - 2 && x <= l.bounds.x + l.bounds.w + 2 && y >= l.bounds.y - 2 &&
                y <= l.bounds.y + l.bounds.h + 2;
      (in ? inside : outside) += bright;
    }
  EXPECT_GT(inside, 150);
  EXPECT_EQ(outside, 0);
}

// The UI atlas outlives renderers: one made after another (a new window) gets all of it, sprites
// drawn before and glyphs cached before included, so the same canvas shows the same pixels; and
// so does the renderer after the atlas has grown.
TEST_F(RenderGl, ARendererMadeLaterShowsTheSameUi) {
  auto ui = [&] {
    return frame([&] {
      Canvas2D& c = renderer.canvas();
      c.begin(Vec2{320, 180}, kW, kH);
      c.drawRect({0, 0, 320, 180}, {0.1f, 0.1f, 0.1f, 1});
      Quad2D coin;
      coin.rect = {20, 40, 100, 100};
      coin.sprite = spriteId(Sprite::Coin);
      c.drawQuad(coin);
      TextStyle st;
      st.size = 30;
      c.drawText("Level 7", {140, 60, 180, 60}, st);
    });
  };
  Pixmap first = ui();
  renderer.shutdown();
  window.close();
  WindowDesc d;
  d.width = kW;
  d.height = kH;
  d.hidden = true;
  d.vsync = false;
  ASSERT_TRUE(window.open(d));
  ASSERT_TRUE(renderer.init());
  Pixmap again = ui();
  ASSERT_EQ(first.pixels.size(), again.pixels.size());
  int differing = 0;
  for (size_t i = 0; i < first.pixels.size(); ++i) differing += first.pixels[i] != again.pixels[i];
  EXPECT_EQ(differing, 0);
  // And the coin is there: gold in its middle.
  Color mid = again.color(70, kH - 1 - 90);
  EXPECT_GT(mid.r, 0.6f) << str(mid);
  EXPECT_LT(mid.b, 0.5f) << str(mid);
  // The atlas growing under a live renderer (glyphs of a big UI fill it) changes nothing seen.
  UiAtlas& atlas = UiAtlas::shared();
  for (uint32_t n = 0; atlas.height() < UiAtlas::kGlyphHeight && n < 5000; ++n) {
    atlas.glyph(true, 'A' + n % 26, 60 + int(n / 26) % 196);
    if (n % 40 == 39) atlas.beginFrame();
  }
  ASSERT_EQ(atlas.height(), UiAtlas::kGlyphHeight);
  Pixmap grown = ui();
  differing = 0;
  for (size_t i = 0; i < first.pixels.size(); ++i) differing += first.pixels[i] != grown.pixels[i];
  EXPECT_EQ(differing, 0);
}

// The canvas fills each piece of a sprite the cheapest way it can (a flat colour, the nearest
// texel, no mip levels); a HUD of panels, icons and text must come out as it does through the
// texture and the mip filter for every quad.
TEST_F(RenderGl, CheapCanvasFillsLookLikeTheTexturedOnes) {
  auto hud = [&](bool reference) {
    return frame([&] {
      Canvas2D& c = renderer.canvas();
      c.begin(Vec2{kW, kH}, kW, kH);
      c.setReferenceFills(reference);
      // A busy background, so that every blend shows.
      for (int i = 0; i < 8; ++i)
        c.drawRect({i * 40.0f, 0, 40, kH}, {i / 8.0f, 1 - i / 8.0f, 0.5f, 1});
      auto sprite = [&](Sprite s, Rect r, Color col, bool sliced, float rotation = 0) {
        Quad2D q;
        q.rect = r;
        q.sprite = spriteId(s);
        q.color = col;
        q.sliced = sliced;
        q.rotation = rotation;
        c.drawQuad(q);
      };
      sprite(Sprite::Panel, {10, 10, 150, 90}, {0, 0, 0, 0.63f}, true);
      sprite(Sprite::Panel, {170, 10, 140, 40}, {0.2f, 0.3f, 0.9f, 0.85f}, true);  // squeezed
      sprite(Sprite::Button, {170, 60, 100, 80}, {1, 1, 1, 0.82f}, true);
      sprite(Sprite::RoundedRect, {20.5f, 110.25f, 120, 50}, {0, 0, 0, 0.5f}, true);  // off grid
      sprite(Sprite::RoundedRect, {280, 120, 30, 40}, {1, 0.8f, 0.2f, 1}, true, 20);
      sprite(Sprite::ArrowLeft, {230, 100, 64, 64}, {1, 1, 1, 0.9f}, false);
      sprite(Sprite::Coin, {20, 20, 32, 32}, {1, 1, 1, 1}, false);
      TextStyle st;
      st.size = 24;
      st.bold = true;
      st.color = {1, 0.84f, 0.29f, 1};
      c.drawText("TIME 1:28", {10, 40, 150, 40}, st);
      c.setReferenceFills(false);
    });
  };
  Pixmap want = hud(true), got = hud(false);
  ASSERT_EQ(want.width, got.width);
  int off = 0, worst = 0;
  for (size_t i = 0; i < want.pixels.size(); ++i) {
    int d = std::abs(int(want.pixels[i]) - int(got.pixels[i]));
    worst = std::max(worst, d);
    off += d > 3;
  }
  EXPECT_EQ(off, 0) << "channels more than 3/255 apart; worst " << worst;
}

TEST_F(RenderGl, ScreenshotWritesThePng) {
  frame([&] {
    renderer.submit(box({1, 0, 0}, {0, 1, 0}));
    renderer.addCamera(camera());
  });
  // readPixels/saveScreenshot read the frame just drawn; draw again, save before the swap.
  renderer.beginFrame(kW, kH);
  renderer.submit(box({1, 0, 0}, {0, 1, 0}));
  renderer.addCamera(camera());
  renderer.endFrame();
  std::string path = (std::filesystem::temp_directory_path() / ("pf_render_shot-" + std::to_string(::getpid()) + ".png")).string();
  ASSERT_TRUE(renderer.saveScreenshot(path));
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, kW);
  EXPECT_EQ(h, kH);
  const unsigned char* mid = px + (static_cast<size_t>(kH / 2) * kW + kW / 2) * 4;
  EXPECT_GT(mid[0], 110);
  EXPECT_LT(mid[1], 70);
  stbi_image_free(px);
  std::filesystem::remove(path);
  EXPECT_FALSE(renderer.saveScreenshot("/nonexistent-dir/x.png"));
}

// With unchanged frames skipped, a frame that shows what the last drawn one showed is not drawn;
// any change (an item moved, a canvas quad, the window's size) or a forced redraw draws again.
// A canvas that covers the whole frame hides the scene: moving things under it draw nothing.
TEST_F(RenderGl, UnchangedFramesAreNotDrawnAgain) {
  renderer.setSkipUnchangedFrames(true);
  auto scene = [&](float x, bool cover) {
    renderer.beginFrame(window.drawableWidth(), window.drawableHeight());
    renderer.submit(ground());
    renderer.submit(box({1, 0, 0}, {x, 1, 0}));
    renderer.addCamera(camera());
    Quad2D q;
    q.rect = cover ? Rect{-10, -10, 2000, 2000} : Rect{10, 10, 50, 20};
    q.color = {0.1f, 0.2f, 0.3f, 1};
    renderer.canvas().drawQuad(q);
    renderer.endFrame();
    return renderer.frameDrawn();
  };
  EXPECT_TRUE(scene(0, false));
  EXPECT_FALSE(scene(0, false));  // nothing changed
  EXPECT_FALSE(scene(0, false));
  EXPECT_TRUE(scene(0.5f, false));  // the box moved
  EXPECT_FALSE(scene(0.5f, false));
  renderer.forceRedraw();
  EXPECT_TRUE(scene(0.5f, false));
  EXPECT_TRUE(scene(0.5f, true));   // a cover comes up
  EXPECT_FALSE(scene(1.5f, true));  // the scene moves under it: nothing to see
  EXPECT_FALSE(scene(-2, true));
  EXPECT_TRUE(scene(-2, false));  // the cover goes: the scene as it is now
  renderer.setSkipUnchangedFrames(false);
  EXPECT_TRUE(scene(-2, false));  // off: every frame is drawn
}
