#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/render/canvas.h"
#include "platform/render/dynamic_resolution.h"
#include "platform/render/frame_pacing.h"
#include "platform/render/image.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/render/sprites.h"
#include "platform/render/text.h"

using namespace pf;

namespace {

std::vector<MeshKind> allKinds() {
  std::vector<MeshKind> k;
  for (int i = 0; i <= static_cast<int>(MeshKind::Forklift); ++i)
    k.push_back(static_cast<MeshKind>(i));
  return k;
}

Vec3 pos(const Vertex& v) { return {v.px, v.py, v.pz}; }

// The UI atlas's two pages as textures that take its pieces see them: the glyph page made anew
// (all clear) when its height changes, as the renderer's is, and both sent all the atlas holds
// when they start taking.
class AtlasTexture {
 public:
  AtlasTexture() {
    UiAtlas::shared().startSending();
    take();
  }
  ~AtlasTexture() { UiAtlas::shared().stopSending(); }
  std::vector<UiAtlas::Piece> take() {
    UiAtlas& atlas = UiAtlas::shared();
    if (pages_[0].empty())
      pages_[0] = Pixmap(UiAtlas::kSpriteWidth, UiAtlas::kSpriteHeight, Color{});
    if (pages_[1].height != atlas.height())
      pages_[1] = Pixmap(UiAtlas::kSize, atlas.height(), Color{0, 0, 0, 0});
    std::vector<UiAtlas::Piece> pieces = atlas.takePieces();
    for (const UiAtlas::Piece& p : pieces) {
      Pixmap& page = pages_[p.glyphs];
      for (int v : {p.x, p.y, p.pixels.width, p.pixels.height})
        EXPECT_EQ(v % UiAtlas::kBlock, 0) << "a piece off the block grid at " << p.x << "," << p.y;
      EXPECT_LE(p.x + p.pixels.width, page.width);
      EXPECT_LE(p.y + p.pixels.height, page.height);
      for (int y = 0; y < p.pixels.height; ++y)
        std::copy(p.pixels.at(0, y), p.pixels.at(0, y) + p.pixels.width * 4, page.at(p.x, p.y + y));
    }
    return pieces;
  }
  const uint8_t* at(bool glyphs, int x, int y) const { return pages_[glyphs].at(x, y); }
  std::vector<uint8_t> pixelsOf(const UiAtlas::Region& r, bool glyphs) const {
    std::vector<uint8_t> out;
    int x0 = static_cast<int>(std::lround(r.u0 * pages_[glyphs].width)),
        y0 = static_cast<int>(std::lround(r.v0 * pages_[glyphs].height));
    for (int y = 0; y < r.height; ++y)
      for (int x = 0; x < r.width; ++x)
        out.insert(out.end(), at(glyphs, x0 + x, y0 + y), at(glyphs, x0 + x, y0 + y) + 4);
    return out;
  }

 private:
  Pixmap pages_[2];
};

}  // namespace

// ------------------------------------------------------------------------------------------ meshes

// Every generated mesh is well formed at every level of detail, and every triangle's winding agrees
// with its normals: the renderer culls by winding, so a flipped triangle would be an invisible
// face.
TEST(Meshes, EveryKindIsWellFormedAndWoundOutward) {
  for (MeshKind kind : allKinds())
    for (bool wheels : {false, true})
      for (int detail : {MeshDesc::kFull, MeshDesc::kFar, MeshDesc::kDistant, MeshDesc::kShadow}) {
        if (wheels && !isVehicleKind(kind)) continue;
        MeshData m = generateMesh({kind, {}, 0, 0, wheels, detail});
        std::string name = std::string(meshKindName(kind)) + " detail " + std::to_string(detail);
        ASSERT_FALSE(m.indices.empty()) << name;
        ASSERT_EQ(m.indices.size() % 3, 0u) << name;
        for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size()) << name;
        for (const Vertex& v : m.vertices)
          ASSERT_NEAR(Vec3(v.nx, v.ny, v.nz).length(), 1.0f, 1e-3f) << name;
        int flipped = 0;
        for (size_t t = 0; t < m.indices.size(); t += 3) {
          const Vertex &a = m.vertices[m.indices[t]], &b = m.vertices[m.indices[t + 1]],
                       &c = m.vertices[m.indices[t + 2]];
          Vec3 cr = cross(pos(b) - pos(a), pos(c) - pos(a));
          if (cr.length() < 1e-8f) continue;
          Vec3 n = Vec3{a.nx + b.nx + c.nx, a.ny + b.ny + c.ny, a.nz + b.nz + c.nz};
          if (dot(cr, n) <= 0) ++flipped;
        }
        EXPECT_EQ(flipped, 0) << name << (wheels ? " with wheels" : "");
        EXPECT_EQ(meshKindFromName(meshKindName(kind)), kind);
      }
  EXPECT_FALSE(meshKindFromName("Spaceship"));
}

TEST(Meshes, ShapesFillTheAskedSize) {
  struct Row {
    MeshKind kind;
    Vec3 size;
    Vec3 expectMin, expectMax;
  };
  const Row rows[] = {
      {MeshKind::Box, {2, 3, 4}, {-1, -1.5f, -2}, {1, 1.5f, 2}},
      {MeshKind::Cylinder, {2, 1, 4}, {-1, -0.5f, -2}, {1, 0.5f, 2}},
      {MeshKind::Plane, {10, 0, 6}, {-5, 0, -3}, {5, 0, 3}},
      {MeshKind::Ramp, {4, 1, 6}, {-2, -0.5f, -3}, {2, 0.5f, 3}},
      {MeshKind::Sphere, {2, 2, 2}, {-1, -1, -1}, {1, 1, 1}},
      {MeshKind::Frame, {2.5f, 0.02f, 5}, {-1.25f, -0.01f, -2.5f}, {1.25f, 0.01f, 2.5f}},
      {MeshKind::Cone, {0.5f, 0.75f, 0.5f}, {-0.25f, -0.375f, -0.25f}, {0.25f, 0.375f, 0.25f}},
  };
  for (const Row& r : rows) {
    MeshData m = generateMesh({r.kind, r.size});
    std::string name(meshKindName(r.kind));
    for (auto [got, want] :
         {std::pair{m.boundsMin, r.expectMin}, std::pair{m.boundsMax, r.expectMax}}) {
      EXPECT_NEAR(got.x, want.x, 0.02f) << name;
      EXPECT_NEAR(got.y, want.y, 0.02f) << name;
      EXPECT_NEAR(got.z, want.z, 0.02f) << name;
    }
  }
}

// Bodies stand on the ground with their wheels under them, and an asked size stretches the body.
TEST(Meshes, VehicleBodiesMatchTheirLayout) {
  for (MeshKind kind : allKinds()) {
    if (!isVehicleKind(kind)) continue;
    std::string name(meshKindName(kind));
    Vec3 n = naturalSize(kind);
    MeshData body = generateMesh({kind, {}, 0, 0, true});
    EXPECT_NEAR(body.boundsMin.y, 0.0f, 0.01f) << name;  // tyres touch the ground
    EXPECT_NEAR(body.boundsMax.z - body.boundsMin.z, n.z, 1e-3f) << name;
    EXPECT_NEAR(body.boundsMax.x - body.boundsMin.x, n.x, 1e-3f) << name;
    VehicleLayout l = vehicleLayout(kind);
    EXPECT_LT(l.frontAxleZ, body.boundsMax.z) << name;
    EXPECT_GT(l.rearAxleZ, body.boundsMin.z) << name;
    MeshData big = generateMesh({kind, n * 2});
    MeshData plain = generateMesh({kind});
    EXPECT_NEAR(big.boundsMax.z - big.boundsMin.z, 2 * (plain.boundsMax.z - plain.boundsMin.z),
                1e-3f)
        << name;
  }
}

// Far off a parked car costs a fraction of its triangles yet keeps the outline it has from afar,
// its dark tyres and its lit head and tail lights; round shapes keep their size with fewer sides.
TEST(Meshes, DistantLevelsAreLighterAndKeepTheOutline) {
  auto hasColour = [](const MeshData& m, auto pred) {
    for (const Vertex& v : m.vertices)
      if (pred(v)) return true;
    return false;
  };
  for (MeshKind kind : allKinds()) {
    if (!hasDistantLevel(kind)) continue;
    bool wheels = isVehicleKind(kind);
    std::string name(meshKindName(kind));
    MeshData full = generateMesh({kind, {}, 0, 0, wheels});
    MeshData far = generateMesh({kind, {}, 0, 0, wheels, MeshDesc::kFar});
    MeshData distant = generateMesh({kind, {}, 0, 0, wheels, MeshDesc::kDistant});
    EXPECT_LT(distant.triangleCount(), far.triangleCount()) << name;
    EXPECT_LE(far.triangleCount(), full.triangleCount()) << name;
    for (auto [got, want] : {std::pair{distant.boundsMin, far.boundsMin},
                             std::pair{distant.boundsMax, far.boundsMax}}) {
      EXPECT_NEAR(got.x, want.x, 0.08f) << name;
      EXPECT_NEAR(got.y, want.y, 0.08f) << name;
      EXPECT_NEAR(got.z, want.z, 0.08f) << name;
    }
    if (!wheels || kind == MeshKind::Forklift) continue;
    EXPECT_LT(distant.triangleCount() * 2, far.triangleCount()) << name;
    EXPECT_TRUE(hasColour(distant, [](const Vertex& v) { return v.r < 30 && v.paint == 0; }))
        << name << ": tyres";
    EXPECT_TRUE(hasColour(distant, [](const Vertex& v) { return v.emission > 200; }))
        << name << ": headlights";
    EXPECT_TRUE(
        hasColour(distant, [](const Vertex& v) { return v.r > 150 && v.g < 40 && v.paint == 0; }))
        << name << ": tail lights";
  }
}

// -------------------------------------------------------------------------------- textures,
// sprites

TEST(Textures, GeneratedSurfacesTileAndVary) {
  // The noise wraps exactly at its period, so surfaces repeat without a seam.
  for (float v : {0.0f, 0.3f, 0.77f}) {
    EXPECT_FLOAT_EQ(tileNoise(0, v, 4, 9), tileNoise(1, v, 4, 9));
    EXPECT_FLOAT_EQ(tileFbm(v, 0, 4, 4, 9), tileFbm(v, 1, 4, 4, 9));
  }
  for (int i = 0; i <= static_cast<int>(TextureKind::Sand); ++i) {
    TextureKind kind = static_cast<TextureKind>(i);
    std::string name(textureKindName(kind));
    Pixmap a = generateTexture(kind, 64), b = generateTexture(kind, 64);
    ASSERT_EQ(a.width, 64);
    EXPECT_EQ(a.pixels, b.pixels) << name << " is not deterministic";
    std::set<uint32_t> colours;
    for (int p = 0; p < 64 * 64; ++p)
      colours.insert(a.pixels[p * 4] | a.pixels[p * 4 + 1] << 8 | a.pixels[p * 4 + 2] << 16);
    if (kind == TextureKind::White)
      EXPECT_EQ(colours.size(), 1u);
    else
      EXPECT_GE(colours.size(), 2u) << name;
    EXPECT_EQ(textureKindFromName(name), kind);
  }
}

TEST(Textures, ReducedRegionMatchesTheWholeMipLevel) {
  // 10 x 7: odd sizes, so the last texels of a level average a clipped block.
  Pixmap base(10, 7);
  for (int y = 0; y < base.height; ++y)
    for (int x = 0; x < base.width; ++x) {
      uint8_t* p = base.at(x, y);
      p[0] = static_cast<uint8_t>(x * 25), p[1] = static_cast<uint8_t>(y * 36);
      p[2] = static_cast<uint8_t>((x * 7 + y * 13) % 256), p[3] = static_cast<uint8_t>(x * y * 4);
    }
  for (int level : {1, 2}) {
    int wx0 = 0, wy0 = 0, wx1 = base.width, wy1 = base.height;
    Pixmap whole = reduceRegion(base, level, wx0, wy0, wx1, wy1);
    ASSERT_EQ(whole.width, base.width >> level);
    ASSERT_EQ(whole.height, base.height >> level);
    // The top-left texel is the rounded mean of its block.
    const int step = 1 << level;
    uint32_t sum = 0;
    for (int y = 0; y < step; ++y)
      for (int x = 0; x < step; ++x) sum += base.at(x, y)[0];
    EXPECT_EQ(whole.at(0, 0)[0], (sum + step * step / 2) / (step * step)) << level;
    struct Case {
      int x0, y0, x1, y1;
    };
    for (Case c : {Case{3, 1, 4, 2}, Case{1, 3, 9, 7}, Case{0, 0, 10, 7}, Case{9, 6, 10, 7}}) {
      int x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
      Pixmap part = reduceRegion(base, level, x0, y0, x1, y1);
      // The part covers every level texel the changed rectangle touches (where the level has any)
      // and agrees with the whole level texel for texel.
      EXPECT_LE(x0, c.x0 >> level);
      EXPECT_LE(y0, c.y0 >> level);
      EXPECT_EQ(x1, std::min((c.x1 + step - 1) / step, whole.width));
      EXPECT_EQ(y1, std::min((c.y1 + step - 1) / step, whole.height));
      ASSERT_EQ(part.width, x1 - x0);
      ASSERT_EQ(part.height, y1 - y0);
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
          for (int ch = 0; ch < 4; ++ch)
            ASSERT_EQ(part.at(x - x0, y - y0)[ch], whole.at(x, y)[ch])
                << "level " << level << " texel " << x << "," << y;
    }
  }
}

TEST(Sprites, AtlasHoldsEverySpriteWithoutOverlap) {
  UiAtlas& atlas = UiAtlas::shared();
  ASSERT_GE(atlas.spriteCount(), static_cast<size_t>(Sprite::Count));
  std::vector<UiAtlas::Region> regions;
  for (int i = 0; i < static_cast<int>(Sprite::Count); ++i) {
    Sprite s = static_cast<Sprite>(i);
    Pixmap img = generateSprite(s);
    int opaque = 0;
    for (int p = 0; p < img.width * img.height; ++p) opaque += img.pixels[p * 4 + 3] > 200;
    EXPECT_GT(opaque, img.width * img.height / 20) << spriteInfo(s).name << " is nearly empty";
    EXPECT_EQ(spriteFromName(spriteInfo(s).name), s);
    EXPECT_EQ(atlas.findSprite(spriteInfo(s).name), spriteId(s));
    regions.push_back(atlas.sprite(spriteId(s)));
  }
  for (size_t i = 0; i < regions.size(); ++i) {
    const auto& a = regions[i];
    EXPECT_GE(a.u0, 0);
    EXPECT_LE(a.u1, 1);
    for (size_t j = i + 1; j < regions.size(); ++j) {
      const auto& b = regions[j];
      bool apart = a.u1 <= b.u0 || b.u1 <= a.u0 || a.v1 <= b.v0 || b.v1 <= a.v0;
      EXPECT_TRUE(apart) << spriteInfo(Sprite(i)).name << " overlaps "
                         << spriteInfo(Sprite(j)).name;
    }
  }
  // A sprite added at run time gets its own region and can be found by name.
  SpriteId id = atlas.addSprite("TestDot", Pixmap(6, 6, Color::white()));
  EXPECT_GE(id, static_cast<SpriteId>(Sprite::Count));
  EXPECT_EQ(atlas.findSprite("TestDot"), id);
  EXPECT_EQ(atlas.sprite(id).width, 6);
  // The page is sized to its sprites: the level map's 300 x 300 window still has room.
  SpriteId map = atlas.addSprite("TestMapWindow", Pixmap(300, 300, Color::white()));
  EXPECT_GT(map, id);
  EXPECT_LE(atlas.sprite(map).v1, 1.0f);
}

// Built-in sprites are drawn into the atlas on first use or one a frame in spare time; either way
// the texture gets exactly the generated sprite in its region, with blank padding around it.
TEST(Sprites, AtlasDrawsEachBuiltInSpriteOnFirstUse) {
  UiAtlas& atlas = UiAtlas::shared();
  AtlasTexture texture;
  auto holds = [&](Sprite s) {
    const UiAtlas::Region& r = atlas.sprite(spriteId(s));
    texture.take();
    Pixmap img = generateSprite(s);
    int x0 = static_cast<int>(std::lround(r.u0 * UiAtlas::kSpriteWidth)),
        y0 = static_cast<int>(std::lround(r.v0 * UiAtlas::kSpriteHeight));
    if (s == Sprite::White) x0 -= 2, y0 -= 2;  // its UVs sit inside its 8 x 8 square
    for (int y = -1; y <= img.height; ++y)
      for (int x = -1; x <= img.width; ++x) {
        bool inside = x >= 0 && y >= 0 && x < img.width && y < img.height;
        const uint8_t* want = inside ? img.at(x, y) : nullptr;
        const uint8_t blank[4] = {255, 255, 255, 0};
        if (std::memcmp(texture.at(false, x0 + x, y0 + y), want ? want : blank, 4) != 0)
          return false;
      }
    return true;
  };
  // Whatever the tests before asked for, each sprite reads back exactly as generated.
  EXPECT_TRUE(holds(Sprite::SteeringWheel));
  // Frames draw the rest, one each, until none waits.
  int frames = 0;
  while (atlas.drawOnePending()) ++frames;
  EXPECT_LT(frames, static_cast<int>(Sprite::Count));
  for (int i = 0; i < static_cast<int>(Sprite::Count); ++i)
    EXPECT_TRUE(holds(static_cast<Sprite>(i))) << spriteInfo(static_cast<Sprite>(i)).name;
}

// Each new glyph goes to the texture as one piece of its own: its cell of whole blocks (so the
// smaller mip levels come from it alone) with blank padding, never over a neighbour's texels. With
// nothing taking pieces (no renderer), none are kept.
TEST(Sprites, AtlasSendsEachGlyphInItsOwnCell) {
  UiAtlas& atlas = UiAtlas::shared();
  {
    AtlasTexture texture;
    std::vector<UiAtlas::Piece> pieces;
    std::vector<UiAtlas::Glyph> glyphs;
    // Neighbours on one shelf, of sizes that are not whole blocks.
    for (uint32_t cp : {0x416u /* Cyrillic Zhe */, uint32_t('i'), uint32_t('W'), uint32_t('.')}) {
      glyphs.push_back(atlas.glyph(true, cp, 37));
      ASSERT_TRUE(glyphs.back().ok);
      std::vector<UiAtlas::Piece> got = texture.take();
      ASSERT_EQ(got.size(), 1u) << cp;
      EXPECT_TRUE(got[0].glyphs);
      pieces.push_back(std::move(got[0]));
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
      const UiAtlas::Piece& p = pieces[i];
      const UiAtlas::Glyph& g = glyphs[i];
      EXPECT_LE(p.x, g.x - 2);
      EXPECT_LE(p.y, g.y - 2);
      EXPECT_GE(p.x + p.pixels.width, g.x + g.region.width + 2);
      EXPECT_GE(p.y + p.pixels.height, g.y + g.region.height + 2);
      for (size_t j = 0; j < i; ++j) {
        const UiAtlas::Piece& q = pieces[j];
        bool apart = p.x + p.pixels.width <= q.x || q.x + q.pixels.width <= p.x ||
                     p.y + p.pixels.height <= q.y || q.y + q.pixels.height <= p.y;
        EXPECT_TRUE(apart) << "pieces " << j << " and " << i << " overlap";
      }
      // The glyph's coverage in alpha on white, blank all round it.
      GlyphBitmap bm = Fonts::get(true).rasterize(i == 0 ? 0x416 : "iW."[i - 1], 37);
      for (int y = 0; y < p.pixels.height; ++y)
        for (int x = 0; x < p.pixels.width; ++x) {
          int gx = p.x + x - g.x, gy = p.y + y - g.y;
          bool inside = gx >= 0 && gy >= 0 && gx < bm.width && gy < bm.height;
          const uint8_t* t = p.pixels.at(x, y);
          ASSERT_EQ(t[0] & t[1] & t[2], 255);
          ASSERT_EQ(t[3], inside ? bm.coverage[gy * bm.width + gx] : 0) << x << "," << y;
        }
    }
  }
  EXPECT_FALSE(atlas.sending());
  ASSERT_TRUE(atlas.glyph(false, 0x42F /* Cyrillic Ya */, 41).ok);
  EXPECT_TRUE(atlas.takePieces().empty());
}

// The glyph page grows once when glyphs fill it: every sprite and cached glyph keeps its pixels,
// the glyphs' texture coordinates follow, and a glyph texture made anew at the new height is sent
// all of them.
TEST(Sprites, AtlasGrowsOnceThenRecyclesGlyphs) {
  UiAtlas& atlas = UiAtlas::shared();
  AtlasTexture texture;
  const int startHeight = atlas.height();
  const uint64_t generation = atlas.generation();
  const UiAtlas::Region& coinRegion = atlas.sprite(spriteId(Sprite::Coin));
  texture.take();
  std::vector<uint8_t> coin = texture.pixelsOf(coinRegion, false);
  const UiAtlas::Glyph& g = atlas.glyph(false, 'Q', 48);
  ASSERT_TRUE(g.ok);
  UiAtlas::Glyph q = g;
  texture.take();
  std::vector<uint8_t> qPixels = texture.pixelsOf(q.region, true);
  // Big glyphs (26 letters at sizes from 60 up) until the cache is nearly full, a frame at a time.
  uint32_t n = 0;
  auto addSome = [&] {
    for (int i = 0; i < 40; ++i, ++n) atlas.glyph(true, 'A' + n % 26, 60 + int(n / 26) % 196);
    atlas.beginFrame();
    texture.take();
  };
  while (atlas.height() == startHeight && atlas.generation() == generation) {
    addSome();
    ASSERT_LT(n, 5000u) << "the atlas never filled";
  }
  if (startHeight < UiAtlas::kGlyphHeight) {
    ASSERT_EQ(atlas.height(), UiAtlas::kGlyphHeight);
    EXPECT_GT(atlas.generation(), generation);
    EXPECT_EQ(texture.pixelsOf(atlas.sprite(spriteId(Sprite::Coin)), false), coin);
    const UiAtlas::Glyph& again = atlas.glyph(false, 'Q', 48);
    EXPECT_FLOAT_EQ(again.region.v0 * UiAtlas::kGlyphHeight, q.region.v0 * startHeight);
    EXPECT_EQ(texture.pixelsOf(again.region, true), qPixels);
  }
  // Full at full height: the glyph cache is dropped, the sprites stay.
  const uint64_t grown = atlas.generation();
  while (atlas.generation() == grown) {
    addSome();
    ASSERT_LT(n, 10000u) << "the atlas never filled";
  }
  EXPECT_EQ(atlas.height(), UiAtlas::kGlyphHeight);
  EXPECT_EQ(texture.pixelsOf(atlas.sprite(spriteId(Sprite::Coin)), false), coin);
  // A glyph cached after the drop is sent whole, over whatever its cell held.
  const UiAtlas::Glyph& fresh = atlas.glyph(false, 'Q', 48);
  texture.take();
  EXPECT_EQ(texture.pixelsOf(fresh.region, true), qPixels);
}

// --------------------------------------------------------------------------------------------
// canvas

TEST(Canvas, ScalerMatchesWidthHeightOrBoth) {
  struct Row {
    int w, h;
    float match, scale;
  };
  const Row rows[] = {{1280, 720, 0.5f, 1},
                      {2560, 1440, 0.5f, 2},
                      {1280, 1440, 0, 1},
                      {1280, 1440, 1, 2},
                      {1280, 1440, 0.5f, std::sqrt(2.0f)},
                      {640, 720, 0.5f, std::sqrt(0.5f)}};
  for (const Row& r : rows) {
    CanvasScaler s;
    s.match = r.match;
    EXPECT_NEAR(s.scale(r.w, r.h), r.scale, 1e-4f) << r.w << "x" << r.h << " match " << r.match;
    Vec2 c = s.canvasSize(r.w, r.h);
    EXPECT_NEAR(c.x * r.scale, r.w, 0.01f);
  }
}

TEST(Canvas, QuadsSlicesFillsAndClips) {
  Canvas2D c;
  c.begin(Vec2{1280, 720}, 2560, 1440);  // 2 pixels per canvas unit
  Quad2D q;
  q.rect = {10, 20, 100, 50};
  c.drawQuad(q);
  ASSERT_EQ(c.quadCount(), 1u);
  EXPECT_FLOAT_EQ(c.vertices()[0].x, 20);
  EXPECT_FLOAT_EQ(c.vertices()[0].y, 40);
  EXPECT_FLOAT_EQ(c.vertices()[2].x, 220);

  // Rotating 90 degrees about the centre turns the bottom-left corner to the bottom-right.
  Quad2D r = q;
  r.rect = {0, 0, 10, 10};
  r.rotation = 90;
  c.drawQuad(r);
  EXPECT_NEAR(c.vertices()[4].x, 20, 1e-3f);
  EXPECT_NEAR(c.vertices()[4].y, 0, 1e-3f);

  // Nothing to draw: empty rect, invisible colour, fill amount 0.
  Quad2D none = q;
  none.rect.w = 0;
  c.drawQuad(none);
  none = q;
  none.color.a = 0;
  c.drawQuad(none);
  none = q;
  none.fill = FillMethod::Radial360;
  none.fillAmount = 0;
  c.drawQuad(none);
  EXPECT_EQ(c.quadCount(), 2u);

  // 9-slice: nine pieces; when the borders do not fit they shrink and the middle row vanishes.
  // (Through the texture everywhere: cheaper fills may split an edge into a textured and a flat
  // part.)
  c.setReferenceFills(true);
  Quad2D sliced = q;
  sliced.rect = {0, 0, 200, 150};
  sliced.sprite = spriteId(Sprite::Button);
  sliced.sliced = true;
  c.drawQuad(sliced);
  EXPECT_EQ(c.quadCount(), 11u);
  sliced.rect = {0, 0, 200, 50};
  c.drawQuad(sliced);
  EXPECT_EQ(c.quadCount(), 17u);
  EXPECT_FLOAT_EQ(c.vertices().back().y, 100);  // still covers the whole rect
  c.setReferenceFills(false);

  c.pushClip({0, 0, 100, 100});
  c.pushClip({50, 50, 100, 100});  // nests: only the overlap remains
  c.drawQuad(q);
  c.popClip();
  c.popClip();
  c.drawQuad(q);
  // The clipped quad gets a batch of its own; the unclipped one over it is drawn after it.
  const auto& b = c.batches();
  ASSERT_GE(b.size(), 3u);
  const Canvas2D::Batch& last = b.back();
  const Canvas2D::Batch& clipped = b[b.size() - 2];
  EXPECT_TRUE(clipped.clipped);
  EXPECT_EQ(clipped.clipX, 100);
  EXPECT_EQ(clipped.clipW, 100);
  EXPECT_EQ(clipped.indexCount, 6u);
  EXPECT_FALSE(last.clipped);
  EXPECT_EQ(last.indexCount, 6u);
  uint32_t total = 0;
  for (const auto& batch : b) total += batch.indexCount;
  EXPECT_EQ(total, c.indices().size());
}

// Only a see-through plain quad over the whole frame, drawn before anything else, is left to the
// scene as its tint; anything else about it and it is drawn as a quad like any other.
TEST(Canvas, OnlyAFirstPlainDimmingQuadBecomesTheScenesTint) {
  Quad2D dim;
  dim.rect = {-2, -2, 1284, 724};
  dim.color = {0.1f, 0.2f, 0.3f, 0.6f};
  auto with = [&](auto change) {
    Quad2D q = dim;
    change(q);
    return q;
  };
  struct Case {
    const char* what;
    Quad2D quad;
    bool before = false;  // a small quad drawn first
    bool clipped = false;
    bool tint;
  };
  const Case cases[] = {
      {"the dimming quad", dim, false, false, true},
      {"after another quad", dim, true, false, false},
      {"inside a clip", dim, false, true, false},
      {"opaque (it covers the frame instead)", with([](Quad2D& q) { q.color.a = 1; }), false,
       false, false},
      {"short of the right edge", with([](Quad2D& q) { q.rect.w = 1200; }), false, false, false},
      {"rounded", with([](Quad2D& q) { q.cornerRadius = 8; }), false, false, false},
      {"turned", with([](Quad2D& q) { q.rotation = 1; }), false, false, false},
      {"a sprite", with([](Quad2D& q) { q.sprite = spriteId(Sprite::Circle); }), false, false,
       false},
      {"half filled", with([](Quad2D& q) {
         q.fill = FillMethod::Horizontal;
         q.fillAmount = 0.5f;
       }),
       false, false, false},
  };
  for (const Case& c : cases) {
    Canvas2D canvas;
    canvas.begin(Vec2{1280, 720}, 1280, 720);
    if (c.before) {
      Quad2D dot;
      dot.rect = {10, 10, 4, 4};
      canvas.drawQuad(dot);
    }
    if (c.clipped) canvas.pushClip({0, 0, 1280, 720});
    canvas.drawQuad(c.quad);
    size_t quads = canvas.quadCount();
    ASSERT_EQ(canvas.sceneTint().has_value(), c.tint) << c.what;
    if (c.tint) {
      EXPECT_EQ(quads, 0u) << c.what;
      EXPECT_FLOAT_EQ(canvas.sceneTint()->a, 0.6f);
      Quad2D second = dim;  // a second one over it is drawn
      canvas.drawQuad(second);
      EXPECT_GT(canvas.quadCount(), 0u);
      canvas.clear();
      EXPECT_FALSE(canvas.sceneTint()) << "a new frame starts without";
    } else {
      EXPECT_GT(quads, c.before ? 1u : 0u) << c.what;
    }
  }
}

// Quads are grouped by how they fill, but any two that overlap keep the order they were drawn in.
TEST(Canvas, BatchesByFillKeepOverlapsInOrder) {
  using Fill = Canvas2D::Fill;
  Canvas2D c;
  c.begin(Vec2{1280, 720}, 1280, 720);
  TextStyle st;
  st.size = 20;
  c.drawRect({0, 0, 100, 100}, {1, 0, 0, 1});       // 0: flat
  c.drawText("A", {10, 10, 80, 80}, st);            // 1: glyph over it
  c.drawRect({500, 500, 50, 50}, {0, 1, 0, 1});     // 2: flat, apart from both: joins 0
  c.drawRect({20, 20, 60, 60}, {0, 0, 1, 0.5f});    // 3: flat over the glyph: after it
  c.drawRect({900, 0, 10, 10}, {1, 1, 1, 0.001f});  // too faint to change a pixel: dropped
  ASSERT_EQ(c.quadCount(), 4u);
  const auto& b = c.batches();
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[0].fill, Fill::Flat);
  EXPECT_EQ(b[0].indexCount, 12u);
  EXPECT_EQ(b[1].fill, Fill::Nearest);
  EXPECT_EQ(b[2].fill, Fill::Flat);
  // The draw order of the indices: quads 0 and 2, the glyph, then quad 3.
  const auto& ix = c.indices();
  EXPECT_EQ(ix[0], 0u);
  EXPECT_EQ(ix[6], 8u);
  EXPECT_EQ(ix[12], 4u);
  EXPECT_EQ(ix[18], 12u);
}

// Each quad is filled the cheapest way that draws it exactly.
TEST(Canvas, PicksTheCheapestExactFill) {
  using Fill = Canvas2D::Fill;
  struct Row {
    const char* what;
    Sprite sprite;
    Rect rect;
    float rotation;
    bool sliced;
    Fill expected;  // of the first piece
  };
  const UiAtlas::Region& arrow = UiAtlas::shared().sprite(spriteId(Sprite::ArrowLeft));
  float aw = static_cast<float>(arrow.width);
  const Row rows[] = {
      {"plain colour", Sprite::White, {10, 10, 300, 200}, 0, false, Fill::Flat},
      {"sprite at its size on the pixel grid",
       Sprite::ArrowLeft,
       {10, 10, aw, aw},
       0,
       false,
       Fill::Nearest},
      {"sprite off the grid", Sprite::ArrowLeft, {10.5f, 10, aw, aw}, 0, false, Fill::Linear},
      {"sprite enlarged",
       Sprite::ArrowLeft,
       {10, 10, aw * 1.5f, aw * 1.5f},
       0,
       false,
       Fill::Linear},
      {"sprite at a quarter",
       Sprite::ArrowLeft,
       {10, 10, aw / 4, aw / 4},
       0,
       false,
       Fill::Mipmapped},
      {"sprite turned", Sprite::ArrowLeft, {10, 10, aw, aw}, 30, false, Fill::Linear},
      {"9-slice corner on the grid",
       Sprite::RoundedRect,
       {10, 10, 300, 200},
       0,
       true,
       Fill::Nearest},
  };
  for (const Row& r : rows) {
    Canvas2D c;
    c.begin(Vec2{1280, 720}, 1280, 720);
    Quad2D q;
    q.rect = r.rect;
    q.sprite = spriteId(r.sprite);
    q.rotation = r.rotation;
    q.sliced = r.sliced;
    c.drawQuad(q);
    ASSERT_FALSE(c.batches().empty()) << r.what;
    EXPECT_EQ(c.batches()[0].fill, r.expected) << r.what;
  }
  // A rounded rectangle: its flat middle and the flat inner parts of its edges need no texture,
  // and the pieces still tile the rect exactly.
  Canvas2D c;
  c.begin(Vec2{1280, 720}, 1280, 720);
  Quad2D q;
  q.rect = {10, 10, 300, 200};
  q.sprite = spriteId(Sprite::RoundedRect);
  q.sliced = true;
  c.drawQuad(q);
  float flatArea = 0, area = 0;
  const auto& v = c.vertices();
  for (const auto& b : c.batches())
    for (uint32_t k = b.firstIndex; k < b.firstIndex + b.indexCount; k += 6) {
      uint32_t i = c.indices()[k];
      float a = (v[i + 2].x - v[i].x) * (v[i + 2].y - v[i].y);
      area += a;
      if (b.fill == Fill::Flat) flatArea += a;
    }
  EXPECT_NEAR(area, 300 * 200, 1);
  EXPECT_GT(flatArea, 0.6f * area);
}

// ----------------------------------------------------------------------------------------------
// text

TEST(Text, MeasuresWithoutAGlContext) {
  ASSERT_TRUE(Fonts::get(false).loaded());
  ASSERT_TRUE(Fonts::get(true).loaded());
  Vec2 a = measureText("Level 12", 20), b = measureText("Level 12", 40);
  EXPECT_GT(a.x, 40);
  EXPECT_NEAR(b.x, 2 * a.x, 0.5f);
  EXPECT_NEAR(b.y, 2 * a.y, 0.5f);
  EXPECT_GT(measureText("Level 12", 20, true).x, a.x);  // bold is wider
  EXPECT_GT(measureText("WWW", 20).x, measureText("iii", 20).x);
  EXPECT_FLOAT_EQ(measureText("", 20).x, 0);
  Vec2 two = measureText("Short\nA longer line", 20);
  EXPECT_NEAR(two.y, 2 * Fonts::get(false).lineHeight(20), 0.01f);
  EXPECT_FLOAT_EQ(two.x, measureText("A longer line", 20).x);
}

TEST(Text, WrapsAtSpacesWithinTheWidth) {
  std::string text = "Park the car inside the green bay before the time runs out";
  TextStyle st;
  st.size = 24;
  st.wrap = true;
  TextLayout l = layoutText(text, st, {0, 0, 200, 400});
  ASSERT_GT(l.lines.size(), 2u);
  for (const TextLine& line : l.lines) {
    EXPECT_LE(line.width, 200.5f);
    ASSERT_GT(line.count, 0u);
    EXPECT_NE(l.glyphs[line.first].codepoint, U' ');
  }
  // A word longer than the width is broken inside the word rather than overflowing forever.
  TextLayout longWord = layoutText("Supercalifragilistic", st, {0, 0, 60, 400});
  EXPECT_GT(longWord.lines.size(), 1u);
  size_t glyphs = 0;
  for (const TextLine& line : longWord.lines) glyphs += line.count;
  EXPECT_EQ(glyphs, 20u);
}

TEST(Text, AlignsInsideTheBox) {
  struct Row {
    HAlign h;
    VAlign v;
    float left, bottom;
  };
  TextStyle st;
  st.size = 30;
  Vec2 m = measureText("GO", 30);
  Rect box{100, 50, 400, 200};
  const Row rows[] = {{HAlign::Left, VAlign::Top, 100, 250 - m.y},
                      {HAlign::Center, VAlign::Middle, 100 + (400 - m.x) / 2, 50 + (200 - m.y) / 2},
                      {HAlign::Right, VAlign::Bottom, 500 - m.x, 50}};
  for (const Row& r : rows) {
    st.align = r.h;
    st.valign = r.v;
    TextLayout l = layoutText("GO", st, box);
    EXPECT_NEAR(l.bounds.x, r.left, 0.01f);
    EXPECT_NEAR(l.bounds.y, r.bottom, 0.01f);
    EXPECT_NEAR(l.glyphs[0].x, r.left, 0.01f);
    // The baseline sits inside the block, above its bottom by at least the descent.
    EXPECT_GT(l.lines[0].baseline, l.bounds.y);
    EXPECT_LT(l.lines[0].baseline, l.bounds.y + l.bounds.h);
  }
}

TEST(Text, DecodesUtf8AndUtf16) {
  struct Row {
    std::string utf8;
    std::u32string expect;
  };
  const Row rows[] = {
      {"abc", U"abc"},
      {"\xC3\xA9t\xC3\xA9", U"\u00e9t\u00e9"},
      {"\xF0\x9F\x9A\x97", U"\U0001F697"},
      {"a\xFFz", U"a\uFFFDz"},        // invalid byte
      {"\xE2\x82", U"\uFFFD\uFFFD"},  // truncated sequence
  };
  for (const Row& r : rows) EXPECT_EQ(decodeUtf8(r.utf8), r.expect) << r.utf8;
  EXPECT_EQ(decodeUtf16(u"\U0001F697x"), U"\U0001F697x");
  EXPECT_EQ(decodeUtf16(std::u16string(1, char16_t(0xD83D)) + u"x"), U"\uFFFDx");  // lone high half
  EXPECT_FLOAT_EQ(measureText(u"Caf\u00e9 3:05", 22).x, measureText("Caf\xC3\xA9 3:05", 22).x);
}

// ------------------------------------------------------------------------------------------ lights

// Which boxes a lamp or a headlight reaches: a box it says no to is drawn without it, so a wrong
// "no" cuts a pool of light off at the box's edge.
TEST(Lights, ReachBoxesWithinRangeAndCone) {
  LightSource lamp;
  lamp.position = {0, 5, 0};
  lamp.range = 10;
  LightSource spot = lamp;  // a headlight pointing along +Z, 60 degrees wide
  spot.position = {0, 1, 0};
  spot.direction = {0, 0, 2};  // not normalised: the renderer does it
  spot.spotAngle = 60;
  struct Case {
    const char* what;
    const LightSource& light;
    Vec3 centre, half;
    bool reaches;
  };
  const Case cases[] = {
      {"holds the lamp", lamp, {0, 5, 0}, {1, 1, 1}, true},
      {"the floor below, far wider than the range", lamp, {0, 0, 0}, {50, 0, 50}, true},
      {"a corner just inside the range", lamp, {7.9f, 5, 7.9f}, {2, 2, 2}, true},
      {"a corner just outside the range", lamp, {8.2f, 5, 8.2f}, {1, 1, 1}, false},
      {"beside the range on one axis", lamp, {0, 5, 12}, {1, 1, 1.9f}, false},
      {"all round: behind counts too", lamp, {0, 5, -6}, {1, 1, 1}, true},
      {"ahead in the cone", spot, {0, 0, 6}, {1, 0, 1}, true},
      {"behind the headlight", spot, {0, 1, -4}, {1, 1, 1}, false},
      {"ahead but beyond the range", spot, {0, 1, 12}, {1, 1, 1}, false},
      {"beside the cone", spot, {6, 1, 2}, {0.5f, 0.5f, 0.5f}, false},
      {"a wide floor tile reaching into the cone", spot, {6, 0, 4}, {4, 0, 4}, true},
      {"under the lamp it sits in", spot, {0, 0, 0}, {0.2f, 1.5f, 0.2f}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lightReaches(c.light, c.centre, c.half), c.reaches) << c.what;
}

// A vehicle's two headlights are lit as one; lights that differ in anything a pool shows are not.
TEST(Lights, OnlyAlikeNeighboursLightAsOne) {
  LightSource left;  // as a car's headlight: a metre left of its twin, tipped a little down
  left.position = {-0.55f, 0.6f, 2.2f};
  left.direction = {0, -0.12f, 1};
  left.spotAngle = 55;
  left.range = 28;
  left.intensity = 3;
  auto with = [&](auto change) {
    LightSource l = left;
    l.position.x = 0.55f;
    change(l);
    return l;
  };
  struct Case {
    const char* what;
    LightSource other;
    bool one;
  };
  const Case cases[] = {
      {"its twin on the other side", with([](LightSource&) {}), true},
      {"its twin, pointing the same way at another length",
       with([](LightSource& l) { l.direction = l.direction * 3.0f; }), true},
      {"a dimmer twin (both lights add up)", with([](LightSource& l) { l.intensity = 1; }), true},
      {"two metres away", with([](LightSource& l) { l.position.x = 1.45f; }), false},
      {"turned five degrees", with([](LightSource& l) { l.direction = {0.09f, -0.12f, 1}; }),
       false},
      {"a narrower cone", with([](LightSource& l) { l.spotAngle = 40; }), false},
      {"a shorter reach", with([](LightSource& l) { l.range = 20; }), false},
      {"another colour", with([](LightSource& l) { l.color = {1, 0.2f, 0.1f}; }), false},
      {"a still lamp", with([](LightSource& l) { l.still = true; }), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(twinLights(left, c.other), c.one) << c.what;
    EXPECT_EQ(twinLights(c.other, left), c.one) << c.what << " (the other way round)";
  }
}

// Auto resolution: one step at a time, no sooner than every half second, from the median frame,
// so a single slow frame moves nothing; it stays between half and the quality's own scale.
TEST(DynamicResolutionTest, StepsTowardsTheBudgetWithoutPumping) {
  const double budget = 1 / 60.0;
  DynamicResolution d;
  const int kAuto = DynamicResolution::kAuto;
  double t = 0;
  auto run = [&](double seconds, double busy, float ceiling = 1) {
    for (double end = t + seconds; t < end; t += budget)
      d.frameDrawn(kAuto, ceiling, t, busy, budget);
  };
  run(0.45, 0.025);
  EXPECT_FLOAT_EQ(d.scale(kAuto, 1), 1.0f);  // not yet half a second
  run(0.1, 0.025);
  EXPECT_FLOAT_EQ(d.scale(kAuto, 1), 0.875f);
  run(3, 0.025);
  EXPECT_FLOAT_EQ(d.scale(kAuto, 1), 0.5f);  // held at half however slow
  // One slow frame in each half second among quick ones: the median is quick, so it climbs.
  for (int i = 0; i < 60; ++i, t += budget)
    d.frameDrawn(kAuto, 1, t, i % 30 ? 0.008 : 0.05, budget);
  run(0.55, 0.014);  // what is left of the last half second
  float climbed = d.scale(kAuto, 1);
  EXPECT_GT(climbed, 0.5f);
  EXPECT_LE(climbed, 0.875f);
  // Between the two thresholds it stays put.
  run(2, 0.014);
  EXPECT_FLOAT_EQ(d.scale(kAuto, 1), climbed);
  run(5, 0.004);
  EXPECT_FLOAT_EQ(d.scale(kAuto, 1), 1.0f);
  run(1, 0.025);
  run(5, 0.004, 0.75f);  // quick, but the quality draws at 75%
  EXPECT_FLOAT_EQ(d.scale(kAuto, 0.75f), 0.75f);
  EXPECT_FLOAT_EQ(d.scale(kAuto, 0.5f), 0.5f);
}

TEST(DynamicResolutionTest, FixedChoicesAreCappedByTheQuality) {
  DynamicResolution d;
  struct Row {
    int mode;
    float ceiling, scale;
  } rows[] = {{100, 1, 1},      {75, 1, 0.75f}, {50, 1, 0.5f}, {100, 0.75f, 0.75f},
              {75, 0.5f, 0.5f}, {60, 1, 0.5f},  {90, 1, 1.0f}, {0, 0.5f, 0.5f}};
  for (const Row& r : rows) EXPECT_FLOAT_EQ(d.scale(r.mode, r.ceiling), r.scale) << r.mode;
  // A fixed choice ignores slow frames; Auto starts again from where it was.
  for (int i = 0; i < 120; ++i) d.frameDrawn(100, 1, i / 60.0, 0.05, 1 / 60.0);
  EXPECT_FLOAT_EQ(d.scale(DynamicResolution::kAuto, 1), 1.0f);
}

// A screen that may rest settles to a lower rate a few seconds after the last input, rests after ten
// seconds, is back at full rate on the next input, and a hidden window ticks slowly even when
// uncapped.
TEST(FramePacingTest, RestsWhenLeftAloneAndWakesOnInput) {
  FramePacing p;
  p.input(0);
  EXPECT_EQ(p.fps(30, 60), 60);  // play never rests
  p.setMayRest(true);
  EXPECT_EQ(p.fps(2.9, 60), 60);
  EXPECT_EQ(p.fps(3, 60), FramePacing::kSettledFps);
  EXPECT_EQ(p.fps(3, 0), FramePacing::kSettledFps);  // uncapped settles too
  EXPECT_EQ(p.fps(3, 20), 20);                       // a display slower than that keeps its rate
  EXPECT_EQ(p.fps(9.9, 60), FramePacing::kSettledFps);
  EXPECT_EQ(p.fps(10, 60), FramePacing::kRestingFps);
  EXPECT_EQ(p.fps(10, 0), FramePacing::kRestingFps);  // uncapped rests too
  EXPECT_EQ(p.fps(10, 5), 5);                         // a slower display stays slower
  p.input(12);
  EXPECT_EQ(p.fps(12, 60), 60);
  EXPECT_EQ(p.fps(15.5, 60), FramePacing::kSettledFps);
  p.input(15.6);
  EXPECT_EQ(p.fps(15.6, 60), 60);
  p.setMayRest(false);
  p.setHidden(true);
  EXPECT_EQ(p.fps(12, 0), FramePacing::kHiddenFps);
  EXPECT_EQ(p.fps(12, 144), FramePacing::kHiddenFps);
  p.setHidden(false);
  EXPECT_EQ(p.fps(12, 144), 144);
}
