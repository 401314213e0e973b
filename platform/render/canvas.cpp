#include "platform/render/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/misc/log.h"

namespace pf {

// ------------------------------------------------------------------------------------------ scaler

float CanvasScaler::scale(int pixelW, int pixelH) const {
  if (pixelW <= 0 || pixelH <= 0 || reference.x <= 0 || reference.y <= 0) return 1;
  float lw = std::log2(pixelW / reference.x), lh = std::log2(pixelH / reference.y);
  return std::exp2(lw + (lh - lw) * clamp01(match));
}

Vec2 CanvasScaler::canvasSize(int pixelW, int pixelH) const {
  float s = scale(pixelW, pixelH);
  return {pixelW / s, pixelH / s};
}

// ------------------------------------------------------------------------------------------- atlas

namespace {

constexpr int kSpriteWidth = UiAtlas::kSpriteWidth;
constexpr int kSpriteRows = UiAtlas::kSpriteHeight;
// The glyph page starts at 576 rows, which hold the glyphs of a 1280 x 720 window with room to
// spare (level 1 and the menus fill about 410), and grows once when the glyphs fill it (a larger
// window, a larger UI scale).
constexpr int kStartHeight = 576;
constexpr int kSpritePad = 4;  // room for two mip levels without bleeding
constexpr int kGlyphPad = 2;
constexpr int kBlock = UiAtlas::kBlock;
constexpr Color kBlank{1, 1, 1, 0};  // what filtering finds around a sprite or glyph

int blockDown(int v) { return v / kBlock * kBlock; }
int blockUp(int v) { return (v + kBlock - 1) / kBlock * kBlock; }

}  // namespace

UiAtlas& UiAtlas::shared() {
  static UiAtlas atlas;
  return atlas;
}

UiAtlas::UiAtlas() : height_(kStartHeight) {
  // Each built-in sprite gets its place now and its pixels when it is first asked for (or a frame
  // with nothing else to do): drawing them all in code took about 0.1 s before the first frame.
  for (int i = 0; i < static_cast<int>(Sprite::Count); ++i) {
    Sprite s = static_cast<Sprite>(i);
    const SpriteInfo& info = spriteInfo(s);
    place(std::string(info.name), info.size, info.size, info.border);
    pending_.push_back(true);
  }
  // Plain quads sample the middle of the white sprite so filtering never reaches a neighbour.
  Region& white = sprites_[spriteId(Sprite::White)];
  float du = (white.u1 - white.u0) / 4, dv = (white.v1 - white.v0) / 4;
  white.u0 += du, white.u1 -= du, white.v0 += dv, white.v1 -= dv;
}

namespace {

// Texel lines of a 9-slice border: line k of edge e, sampled over the stretch range.
struct EdgeWalk {
  const Pixmap& img;
  int x0, y0, w, h, b;  // the sprite within img and its border
  // The texel at (along, line) of edge e: `line` counts from the outer side, `along` runs the
  // stretch direction.
  const uint8_t* at(int e, int along, int line) const {
    switch (e) {
      case 0:
        return img.at(x0 + along, y0 + h - 1 - line);  // bottom: last image rows
      case 1:
        return img.at(x0 + along, y0 + line);  // top: first image rows
      case 2:
        return img.at(x0 + line, y0 + along);  // left
      default:
        return img.at(x0 + w - 1 - line, y0 + along);  // right
    }
  }
  int length(int e) const { return e < 2 ? w : h; }
  // Is line `line` of edge e the colour c over the stretch range widened by one texel?
  bool lineIs(int e, int line, const uint8_t* c) const {
    int n = length(e);
    for (int a = std::max(0, b - 1); a < std::min(n, n - b + 1); ++a)
      if (std::memcmp(at(e, a, line), c, 4) != 0) return false;
    return true;
  }
  bool lineSteady(int e, int line) const {
    int n = length(e);
    return lineIs(e, line, at(e, std::max(0, b - 1), line)) || n - 2 * b + 2 <= 0;
  }
};

}  // namespace

const UiAtlas::Slices& UiAtlas::slices(SpriteId id) {
  if (id < 0 || id >= static_cast<int>(sprites_.size())) id = spriteId(Sprite::White);
  sprite(id);  // a waiting sprite is drawn and looked at first
  return slices_[id];
}

const UiAtlas::Region& UiAtlas::sprite(SpriteId id) {
  if (id < 0 || id >= static_cast<int>(sprites_.size())) id = spriteId(Sprite::White);
  if (id < static_cast<int>(pending_.size()) && pending_[id]) drawBuiltIn(id);
  return sprites_[id];
}

void UiAtlas::drawBuiltIn(SpriteId id) {
  pending_[id] = false;
  Pixmap img = generateSprite(static_cast<Sprite>(id));
  analyseSlices(id, img);
  sendSprite(id, img);
}

// The sprite with its padding, widened to whole blocks: that reaches into the padding of a
// neighbour at most (sprites lie kSpritePad apart from their shelf's edges), which is blank in
// every piece.
void UiAtlas::sendSprite(SpriteId id, const Pixmap& img) {
  if (!sending_) return;
  auto [x, y] = spritePos_[id];
  int w = std::min(img.width, sprites_[id].width), h = std::min(img.height, sprites_[id].height);
  int x0 = std::max(0, blockDown(x - kSpritePad)), y0 = std::max(0, blockDown(y - kSpritePad));
  int x1 = std::min(kSpriteWidth, blockUp(x + w + kSpritePad));
  int y1 = std::min(kSpriteRows, blockUp(y + h + kSpritePad));
  Piece piece{false, x0, y0, Pixmap(x1 - x0, y1 - y0, kBlank)};
  for (int j = 0; j < h; ++j)
    std::copy(img.at(0, j), img.at(0, j) + w * 4, piece.pixels.at(x - x0, y - y0 + j));
  pieces_.push_back(std::move(piece));
}

// A glyph's cell is its own whole blocks (see allocate()), its padding blank.
void UiAtlas::sendGlyph(const Glyph& g, const GlyphBitmap& bm) {
  if (!sending_) return;
  int x0 = g.x - kGlyphPad, y0 = g.y - kGlyphPad;
  Piece piece{
      true, x0, y0,
      Pixmap(blockUp(bm.width + 2 * kGlyphPad), blockUp(bm.height + 2 * kGlyphPad), kBlank)};
  for (int j = 0; j < bm.height; ++j)
    for (int i = 0; i < bm.width; ++i)
      piece.pixels.at(kGlyphPad + i, kGlyphPad + j)[3] =
          bm.coverage[static_cast<size_t>(j) * bm.width + i];
  pieces_.push_back(std::move(piece));
}

void UiAtlas::sendAll(bool sprites) {
  std::erase_if(pieces_, [&](const Piece& p) { return sprites || p.glyphs; });
  if (!sending_) return;
  for (size_t id = 0; sprites && id < sprites_.size(); ++id) {
    if (id < pending_.size()) {
      if (!pending_[id])
        sendSprite(static_cast<SpriteId>(id), generateSprite(static_cast<Sprite>(id)));
    } else if (auto it = added_.find(static_cast<SpriteId>(id)); it != added_.end()) {
      sendSprite(it->first, it->second);
    }
  }
  for (const auto& [key, g] : glyphs_) {
    if (!g.ok) continue;
    bool bold = key >> 63;
    int pixelSize = static_cast<int>((key >> 32) & 0x7fffffff);
    uint32_t cp = static_cast<uint32_t>(key);
    sendGlyph(g, Fonts::get(bold).rasterize(cp, static_cast<float>(pixelSize)));
  }
}

void UiAtlas::startSending() {
  sending_ = true;
  sendAll(true);
}

void UiAtlas::stopSending() {
  sending_ = false;
  pieces_.clear();
  pieces_.shrink_to_fit();
}

std::vector<UiAtlas::Piece> UiAtlas::takePieces() {
  std::vector<Piece> out;
  out.swap(pieces_);
  return out;
}

// Do the sprite's texels [x0, x1) x [y0, y1) change along one axis only, and evenly (within one
// step of 8 bits, the rounding of a drawn gradient)?
bool UiAtlas::rampOver(const Pixmap& img, int x0, int y0, int x1, int y1, Ramp& out) {
  if (x1 <= x0 || y1 <= y0) return false;
  auto texel = [&](int x, int y) { return img.at(x, y); };
  for (int axis = 0; axis < 2; ++axis) {
    bool alongY = axis == 0;
    int n = alongY ? y1 - y0 : x1 - x0;  // lines across the ramp
    int m = alongY ? x1 - x0 : y1 - y0;  // texels along each line
    auto at = [&](int line, int k) {
      return alongY ? texel(x0 + k, y0 + line) : texel(x0 + line, y0 + k);
    };
    bool ok = true;
    for (int line = 0; ok && line < n; ++line)
      for (int k = 1; k < m; ++k)
        if (std::memcmp(at(line, k), at(line, 0), 4) != 0) {
          ok = false;
          break;
        }
    const uint8_t *first = at(0, 0), *last = at(n - 1, 0);
    for (int line = 1; ok && line < n - 1; ++line)
      for (int c = 0; c < 4; ++c) {
        float want = first[c] + (last[c] - first[c]) * static_cast<float>(line) / (n - 1);
        if (std::fabs(at(line, 0)[c] - want) > 1.01f) {
          ok = false;
          break;
        }
      }
    if (!ok) continue;
    out.alongY = alongY;
    out.from = (alongY ? y0 : x0) + 0.5f;
    out.to = (alongY ? y1 : x1) - 0.5f;
    for (int c = 0; c < 4; ++c) out.a[c] = first[c], out.b[c] = last[c];
    return true;
  }
  return false;
}

void UiAtlas::analyseSlices(SpriteId id, const Pixmap& img) {
  const Region& r = sprites_[id];
  int w = r.width, h = r.height;
  int b = std::min(r.border, std::min(w, h) / 2);
  Slices sl;
  if (b > 0) {
    // The centre, widened by one texel all round.
    sl.flatCentre =
        w > 2 * b && h > 2 * b && rampOver(img, b - 1, b - 1, w - b + 1, h - b + 1, sl.centre);
    EdgeWalk walk{img, 0, 0, w, h, b};
    for (int e = 0; e < 4; ++e) {
      // Lines [b - run, b) of the edge and line b, the centre's first, as one region.
      auto region = [&](int run, Ramp& ramp) {
        int lo = b - run, hi = b + 1;  // lines, from the outer side
        switch (e) {
          case 0:
            return rampOver(img, b - 1, h - hi, w - b + 1, h - lo, ramp);
          case 1:
            return rampOver(img, b - 1, lo, w - b + 1, hi, ramp);
          case 2:
            return rampOver(img, lo, b - 1, hi, h - b + 1, ramp);
          default:
            return rampOver(img, w - hi, b - 1, w - lo, h - b + 1, ramp);
        }
      };
      int run = 0;
      Ramp ramp;
      while (run < b && region(run + 1, ramp)) {
        ++run;
        sl.edge[e] = ramp;
      }
      sl.flatLines[e] = std::max(0, run - 1);  // the outermost line of a run meets other texels
      bool steady = true;
      for (int line = 0; steady && line < b - sl.flatLines[e]; ++line)
        steady = walk.lineSteady(e, line);
      sl.steady[e] = steady;
    }
  }
  slices_[id] = sl;
}

bool UiAtlas::drawOnePending() {
  for (size_t i = 0; i < pending_.size(); ++i)
    if (pending_[i]) {
      drawBuiltIn(static_cast<SpriteId>(i));
      return true;
    }
  return false;
}

bool UiAtlas::allocate(int w, int h, int& x, int& y, bool glyphArea) {
  int pad = glyphArea ? kGlyphPad : kSpritePad;
  int& sx = glyphArea ? gShelfX_ : shelfX_;
  int& sy = glyphArea ? gShelfY_ : shelfY_;
  int& sh = glyphArea ? gShelfH_ : shelfH_;
  int limit = glyphArea ? height_ : kSpriteRows;
  int width = glyphArea ? kSize : kSpriteWidth;
  // A glyph's cell (the glyph and its padding) is whole blocks, so that it goes to the texture on
  // its own without touching a neighbour's texels.
  int cw = w + 2 * pad, ch = h + 2 * pad;
  if (glyphArea) cw = blockUp(cw), ch = blockUp(ch);
  if (cw > width) return false;
  if (sx + cw > width) {
    sx = 0;
    sy += sh;
    sh = 0;
  }
  if (sy + ch > limit) return false;
  x = sx + pad;
  y = sy + pad;
  sx += cw;
  sh = std::max(sh, ch);
  return true;
}

SpriteId UiAtlas::addSprite(const std::string& name, const Pixmap& img, int border) {
  if (auto it = spriteNames_.find(name); it != spriteNames_.end()) {
    Log::warning("UI atlas: sprite " + name + " already exists");
    return it->second;
  }
  SpriteId id = img.empty() ? -1 : place(name, img.width, img.height, border);
  if (id < 0) {
    Log::error("UI atlas: no room for sprite " + name);
    return spriteId(Sprite::White);
  }
  analyseSlices(id, img);
  sendSprite(id, img);
  added_[id] = img;
  return id;
}

SpriteId UiAtlas::setPicture(const std::string& name, const Pixmap& img) {
  auto it = spriteNames_.find(name);
  if (it == spriteNames_.end()) return addSprite(name, img);
  SpriteId id = it->second;
  const Region& r = sprites_[id];
  if (img.width != r.width || img.height != r.height) {
    Log::error("UI atlas: picture " + name + " changed its size");
    return id;
  }
  analyseSlices(id, img);
  sendSprite(id, img);
  added_[id] = img;
  return id;
}

SpriteId UiAtlas::place(const std::string& name, int width, int height, int border) {
  int x = 0, y = 0;
  if (!allocate(width, height, x, y, false)) return -1;
  Region r;
  r.u0 = static_cast<float>(x) / kSpriteWidth;
  r.v0 = static_cast<float>(y) / kSpriteRows;
  r.u1 = static_cast<float>(x + width) / kSpriteWidth;
  r.v1 = static_cast<float>(y + height) / kSpriteRows;
  r.width = width;
  r.height = height;
  r.border = border;
  sprites_.push_back(r);
  spritePos_.push_back({x, y});
  slices_.push_back({});
  SpriteId id = static_cast<SpriteId>(sprites_.size() - 1);
  spriteNames_[name] = id;
  return id;
}

std::optional<SpriteId> UiAtlas::findSprite(std::string_view name) const {
  auto it = spriteNames_.find(std::string(name));
  if (it == spriteNames_.end()) return std::nullopt;
  return it->second;
}

const UiAtlas::Glyph& UiAtlas::glyph(bool bold, uint32_t cp, int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, 256);
  uint64_t key =
      (static_cast<uint64_t>(bold) << 63) | (static_cast<uint64_t>(pixelSize) << 32) | cp;
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second;
  Glyph g;
  GlyphBitmap bm = Fonts::get(bold).rasterize(cp, static_cast<float>(pixelSize));
  int x = 0, y = 0;
  if (bm.width > 0 && allocate(bm.width, bm.height, x, y, true)) {
    g.region = {static_cast<float>(x) / kSize,
                static_cast<float>(y) / height_,
                static_cast<float>(x + bm.width) / kSize,
                static_cast<float>(y + bm.height) / height_,
                bm.width,
                bm.height,
                0};
    g.xoff = bm.xoff;
    g.yoff = bm.yoff;
    g.ok = true;
    g.x = x;
    g.y = y;
    sendGlyph(g, bm);
  }
  return glyphs_.emplace(key, g).first->second;
}

void UiAtlas::beginFrame() {
  // One waiting sprite a frame, from the second frame on: the first is shown as soon as it can be.
  if (framesBegun_++ > 0) drawOnePending();
  if (gShelfY_ > height_ * 85 / 100) {
    if (height_ < kGlyphHeight)
      grow();
    else
      resetGlyphs();
  }
}

void UiAtlas::resetGlyphs() {
  // The texture keeps the old glyphs' texels until new cells cover them: nothing samples them,
  // and each new cell is sent whole.
  glyphs_.clear();
  gShelfX_ = 0, gShelfY_ = 0, gShelfH_ = 0;
  ++generation_;
}

void UiAtlas::grow() {
  // Glyphs keep their place; texture coordinates, which count in page heights, follow. The glyph
  // texture is made anew at the new height, so it gets all the glyphs again.
  height_ = kGlyphHeight;
  for (auto& [key, g] : glyphs_) {
    g.region.v0 = static_cast<float>(g.y) / height_;
    g.region.v1 = static_cast<float>(g.y + g.region.height) / height_;
  }
  ++generation_;
  sendAll(false);
}

// ------------------------------------------------------------------------------------------ canvas

void Canvas2D::begin(Vec2 canvasSize, int pixelW, int pixelH) {
  clear();
  canvasSize_ = canvasSize;
  pixelW_ = std::max(pixelW, 1);
  pixelH_ = std::max(pixelH, 1);
  sx_ = canvasSize.x > 0 ? pixelW_ / canvasSize.x : 1;
  sy_ = canvasSize.y > 0 ? pixelH_ / canvasSize.y : 1;
  UiAtlas::shared().beginFrame();
}

void Canvas2D::clear() {
  vertices_.clear();
  recorded_.clear();
  clips_.assign(1, Clip{});
  clip_ = 0;
  indices_.clear();
  batches_.clear();
  built_ = true;
  clipStack_.clear();
  coversFrame_ = false;
  sceneTint_.reset();
}

namespace {

// A colour that alpha-blends to nothing in an 8-bit framebuffer.
bool invisible(const Color& c) { return c.a < 0.5f / 255; }

bool onGrid(float v) { return std::fabs(v - std::round(v)) < 1e-3f; }

// How a textured, unrotated piece spanning `px` x `py` pixels at (x, y) over `tx` x `ty` texels
// samples: the nearest texel gives the bilinear result where, along each axis, either the texels
// do not change or they lie one per pixel on the pixel grid.
Canvas2D::Fill textureFill(float x, float y, float px, float py, float tx, float ty, bool steadyX,
                           bool steadyY) {
  // The mip levels' filter picks level 0 up to sqrt(2) texels per pixel: plain bilinear is the
  // same.
  if (tx > px * 1.4f || ty > py * 1.4f) return Canvas2D::Fill::Mipmapped;
  bool exactX = steadyX || (std::fabs(px - tx) < 1e-3f && onGrid(x));
  bool exactY = steadyY || (std::fabs(py - ty) < 1e-3f && onGrid(y));
  return exactX && exactY ? Canvas2D::Fill::Nearest : Canvas2D::Fill::Linear;
}

Color times(const uint8_t* texel, const Color& tint) {
  return {texel[0] / 255.0f * tint.r, texel[1] / 255.0f * tint.g, texel[2] / 255.0f * tint.b,
          texel[3] / 255.0f * tint.a};
}

}  // namespace

void Canvas2D::emit(const Corner c[4], Color color, float halfW, float halfH, float radius,
                    float outline, const Quad2D* f, Fill fill) {
  const Color colors[4] = {color, color, color, color};
  emit(c, colors, halfW, halfH, radius, outline, f, fill);
}

void Canvas2D::emit(const Corner c[4], const Color colors[4], float halfW, float halfH,
                    float radius, float outline, const Quad2D* f, Fill fill) {
  if (invisible(colors[0]) && invisible(colors[1]) && invisible(colors[2]) && invisible(colors[3]))
    return;
  auto u8 = [](float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); };
  // A flat fill reads no texture, so it batches with flat quads of either page.
  Recorded rec{fill, clip_, glyphPage_ && fill != Fill::Flat, c[0].x, c[0].y, c[0].x, c[0].y};
  for (int i = 0; i < 4; ++i) {
    Vertex2D v{};
    v.x = c[i].x, v.y = c[i].y, v.u = c[i].u, v.v = c[i].v;
    const Color& color = colors[i];
    v.r = u8(color.r), v.g = u8(color.g), v.b = u8(color.b), v.a = u8(color.a);
    v.lx = c[i].lx, v.ly = c[i].ly;
    v.halfW = halfW, v.halfH = halfH, v.radius = radius, v.outline = outline;
    if (f && f->fill != FillMethod::None) {
      v.fillMode = static_cast<float>(f->fill);
      v.fillAmount = clamp01(f->fillAmount);
      v.fillOrigin = static_cast<float>(f->fillOrigin);
      v.fillClockwise = f->fillClockwise ? 1.0f : 0.0f;
    }
    vertices_.push_back(v);
    rec.x0 = std::min(rec.x0, v.x), rec.y0 = std::min(rec.y0, v.y);
    rec.x1 = std::max(rec.x1, v.x), rec.y1 = std::max(rec.y1, v.y);
  }
  recorded_.push_back(rec);
  built_ = false;
}

void Canvas2D::drawQuad(const Quad2D& q) {
  if (q.rect.w <= 0 || q.rect.h <= 0 || invisible(q.color)) return;
  if (q.fill != FillMethod::None && q.fillAmount <= 0) return;
  UiAtlas& atlas = UiAtlas::shared();
  const UiAtlas::Region& reg = atlas.sprite(q.sprite);
  float X = q.rect.x * sx_, Y = q.rect.y * sy_, W = q.rect.w * sx_, H = q.rect.h * sy_;
  float px = X + q.pivot.x * W, py = Y + q.pivot.y * H;
  float a = q.rotation * kDeg2Rad, ca = std::cos(a), sa = std::sin(a);
  auto place = [&](float x, float y, float u, float v) {
    float dx = x - px, dy = y - py;
    return Corner{px + dx * ca - dy * sa, py + dx * sa + dy * ca, u, v, (x - X) / W, (y - Y) / H};
  };
  float radius = std::min(q.cornerRadius * sy_, std::min(W, H) / 2);
  float outline = q.outline * sy_;
  const bool shaped = radius > 0 || outline > 0 || q.fill != FillMethod::None;
  const bool rotated = q.rotation != 0;

  const bool plainOverFrame = q.sprite == spriteId(Sprite::White) && !rotated &&
                              q.cornerRadius <= 0 && q.outline <= 0 &&
                              (q.fill == FillMethod::None || q.fillAmount >= 1) &&
                              clipStack_.empty() && X <= 0 && Y <= 0 && X + W >= pixelW_ &&
                              Y + H >= pixelH_;
  if (plainOverFrame && q.color.a < 1 && recorded_.empty() && !sceneTint_ && !coversFrame_) {
    sceneTint_ = q.color;
    return;
  }
  if (!coversFrame_ && plainOverFrame && q.color.a >= 1) coversFrame_ = true;
  // One piece of the sprite: pixels [x0, x1) x [y0, y1) over texture [u0, u1] x [v1, v0].
  auto piece = [&](float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                   Fill fill, Color color) {
    Corner c[4] = {place(x0, y0, u0, v1), place(x1, y0, u1, v1), place(x1, y1, u1, v0),
                   place(x0, y1, u0, v0)};
    emit(c, color, W / 2, H / 2, radius, outline, &q, fill);
  };
  // A part drawn from a ramp: each corner gets the colour the texture has there.
  auto shadedPiece = [&](float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                         float v1, const UiAtlas::Ramp& ramp) {
    Corner c[4] = {place(x0, y0, u0, v1), place(x1, y0, u1, v1), place(x1, y1, u1, v0),
                   place(x0, y1, u0, v0)};
    Color colors[4];
    for (int k = 0; k < 4; ++k) {
      float t = ramp.alongY ? (c[k].v - reg.v0) * kSpriteRows : (c[k].u - reg.u0) * kSpriteWidth;
      float f = ramp.to > ramp.from ? (t - ramp.from) / (ramp.to - ramp.from) : 0;
      uint8_t texel[4];
      for (int ch = 0; ch < 4; ++ch)
        texel[ch] = static_cast<uint8_t>(
            std::clamp(std::lround(ramp.a[ch] + (ramp.b[ch] - ramp.a[ch]) * f), 0l, 255l));
      colors[k] = times(texel, q.color);
    }
    emit(c, colors, W / 2, H / 2, radius, outline, &q, Fill::Flat);
  };
  auto sampled = [&](float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                     bool steadyX, bool steadyY) {
    if (shaped) return Fill::Shaped;
    if (referenceFills_) return Fill::Mipmapped;
    float tx = std::fabs(u1 - u0) * kSpriteWidth, ty = std::fabs(v1 - v0) * kSpriteRows;
    Fill f = textureFill(x0, y0, x1 - x0, y1 - y0, tx, ty, steadyX, steadyY);
    return rotated && f == Fill::Nearest ? Fill::Linear : f;
  };

  if (!q.sliced || reg.border <= 0) {
    float u0 = reg.u0 + (reg.u1 - reg.u0) * q.uvMin.x, u1 = reg.u0 + (reg.u1 - reg.u0) * q.uvMax.x;
    float v0 = reg.v0 + (reg.v1 - reg.v0) * q.uvMin.y, v1 = reg.v0 + (reg.v1 - reg.v0) * q.uvMax.y;
    Fill fill = q.sprite == spriteId(Sprite::White) && !shaped && !referenceFills_
                    ? Fill::Flat
                    : sampled(X, Y, X + W, Y + H, u0, v0, u1, v1, false, false);
    piece(X, Y, X + W, Y + H, u0, v0, u1, v1, fill, q.color);
    return;
  }
  // 9-slice: the border keeps its size in canvas units (one sprite pixel per unit), the middle
  // stretches.
  static const UiAtlas::Slices kNoFlatParts;
  const UiAtlas::Slices& sl = referenceFills_ ? kNoFlatParts : atlas.slices(q.sprite);
  float b = reg.border * sy_;
  float bx = std::min(b, W / 2), by = std::min(b, H / 2);
  float bu = (reg.u1 - reg.u0) * reg.border / reg.width,
        bv = (reg.v1 - reg.v0) * reg.border / reg.height;
  float xs[4] = {X, X + bx, X + W - bx, X + W}, us[4] = {reg.u0, reg.u0 + bu, reg.u1 - bu, reg.u1};
  float ys[4] = {Y, Y + by, Y + H - by, Y + H}, vs[4] = {reg.v1, reg.v1 - bv, reg.v0 + bv, reg.v0};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
      float x0 = xs[i], x1 = xs[i + 1], y0 = ys[j], y1 = ys[j + 1];
      float u0 = us[i], u1 = us[i + 1], v0 = vs[j + 1], v1 = vs[j];  // v0 at the top
      if (shaped) {
        piece(x0, y0, x1, y1, u0, v0, u1, v1, Fill::Shaped, q.color);
        continue;
      }
      // Squeezed well under its size a piece is filtered from the smaller mip levels, which blur
      // its flat parts into their neighbours: it stays one textured piece.
      Fill whole = sampled(x0, y0, x1, y1, u0, v0, u1, v1, false, false);
      if (whole == Fill::Mipmapped) {
        piece(x0, y0, x1, y1, u0, v0, u1, v1, whole, q.color);
        continue;
      }
      if (i == 1 && j == 1) {
        if (sl.flatCentre)
          shadedPiece(x0, y0, x1, y1, u0, v0, u1, v1, sl.centre);
        else
          piece(x0, y0, x1, y1, u0, v0, u1, v1, whole, q.color);
        continue;
      }
      if (i != 1 && j != 1) {  // a corner
        piece(x0, y0, x1, y1, u0, v0, u1, v1, whole, q.color);
        continue;
      }
      // An edge: its lines next to the centre may be one flat colour; the outer lines keep the
      // texture. t is the fraction of the edge's depth (outer side 0) where the flat part begins.
      int e = j == 0 ? 0 : j == 2 ? 1 : i == 0 ? 2 : 3;
      float t = 1 - static_cast<float>(sl.flatLines[e]) / reg.border;
      bool alongX = e < 2;
      // The edge in its own terms: outer and inner side in pixels and texture coordinates.
      float p0 = e == 0 ? y0 : e == 1 ? y1 : e == 2 ? x0 : x1;
      float p1 = e == 0 ? y1 : e == 1 ? y0 : e == 2 ? x1 : x0;
      float s0 = e == 0 ? v1 : e == 1 ? v0 : e == 2 ? u0 : u1;
      float s1 = e == 0 ? v0 : e == 1 ? v1 : e == 2 ? u1 : u0;
      float pm = p0 + (p1 - p0) * t, sm = s0 + (s1 - s0) * t;
      auto part = [&](float pa, float pb, float sa, float sb, bool flat) {
        float ax0 = x0, ax1 = x1, ay0 = y0, ay1 = y1, au0 = u0, au1 = u1, av0 = v0, av1 = v1;
        if (alongX) {
          ay0 = std::min(pa, pb), ay1 = std::max(pa, pb);
          // y up in pixels, v down in the texture
          av1 = pa < pb ? sa : sb, av0 = pa < pb ? sb : sa;
        } else {
          ax0 = std::min(pa, pb), ax1 = std::max(pa, pb);
          au0 = pa < pb ? sa : sb, au1 = pa < pb ? sb : sa;
        }
        if (ax1 - ax0 <= 0 || ay1 - ay0 <= 0) return;
        if (flat)
          shadedPiece(ax0, ay0, ax1, ay1, au0, av0, au1, av1, sl.edge[e]);
        else
          piece(ax0, ay0, ax1, ay1, au0, av0, au1, av1,
                sampled(ax0, ay0, ax1, ay1, au0, av0, au1, av1, alongX && sl.steady[e],
                        !alongX && sl.steady[e]),
                q.color);
      };
      part(p0, pm, s0, sm, false);
      part(pm, p1, sm, s1, true);
    }
}

TextLayout Canvas2D::drawText(std::string_view utf8, Rect box, const TextStyle& style) {
  std::u32string t = decodeUtf8(utf8);
  return drawText(std::u32string_view(t), box, style);
}

TextLayout Canvas2D::drawText(std::u32string_view text, Rect box, const TextStyle& style) {
  TextLayout layout = layoutText(text, style, box);
  UiAtlas& atlas = UiAtlas::shared();
  int pixelSize = std::max(1, static_cast<int>(std::lround(style.size * sy_)));
  glyphPage_ = true;
  auto pass = [&](Vec2 offset, Color color) {
    if (invisible(color)) return;
    for (const GlyphPlacement& gp : layout.glyphs) {
      if (gp.codepoint == U' ') continue;
      const UiAtlas::Glyph& g = atlas.glyph(style.bold, gp.codepoint, pixelSize);
      if (!g.ok) continue;
      float x0 = std::round((gp.x + offset.x) * sx_) + g.xoff;
      float top = std::round((gp.y + offset.y) * sy_) - g.yoff;
      float x1 = x0 + g.region.width, y0 = top - g.region.height;
      const UiAtlas::Region& r = g.region;
      Corner c[4] = {{x0, y0, r.u0, r.v1, 0, 0},
                     {x1, y0, r.u1, r.v1, 1, 0},
                     {x1, top, r.u1, r.v0, 1, 1},
                     {x0, top, r.u0, r.v0, 0, 1}};
      // Glyphs sit on whole pixels, one texel each.
      emit(c, color, 0, 0, 0, 0, nullptr, referenceFills_ ? Fill::Mipmapped : Fill::Nearest);
    }
  };
  if (style.shadow) pass(style.shadowOffset, style.shadowColor);
  pass({0, 0}, style.color);
  glyphPage_ = false;
  return layout;
}

void Canvas2D::setClip(const std::optional<Rect>& r) {
  if (!r) {
    clip_ = 0;
    return;
  }
  Clip c;
  c.clipped = true;
  c.x = static_cast<int>(std::floor(r->x * sx_));
  c.y = static_cast<int>(std::floor(r->y * sy_));
  c.w = std::max(0, static_cast<int>(std::ceil((r->x + r->w) * sx_)) - c.x);
  c.h = std::max(0, static_cast<int>(std::ceil((r->y + r->h) * sy_)) - c.y);
  clips_.push_back(c);
  clip_ = static_cast<uint32_t>(clips_.size() - 1);
}

// Each quad joins the first batch of its fill and clip that comes after every batch holding a
// quad it overlaps; with none, a new batch at the end. Quads that overlap are drawn in the order
// they were recorded; quads that do not overlap cannot tell their order apart.
void Canvas2D::build() const {
  if (built_) return;
  built_ = true;
  indices_.clear();
  batches_.clear();
  struct Group {
    Fill fill;
    uint32_t clip;
    bool glyphs;
    float x0, y0, x1, y1;  // union of its quads' bounds
    std::vector<uint32_t> quads;
  };
  std::vector<Group> groups;
  auto overlaps = [](float ax0, float ay0, float ax1, float ay1, const Recorded& b) {
    return ax0 < b.x1 && b.x0 < ax1 && ay0 < b.y1 && b.y0 < ay1;
  };
  for (uint32_t qi = 0; qi < recorded_.size(); ++qi) {
    const Recorded& q = recorded_[qi];
    int after = 0;  // the first group it may join
    for (int g = static_cast<int>(groups.size()) - 1; g >= 0 && after == 0; --g) {
      const Group& gr = groups[g];
      if (!overlaps(gr.x0, gr.y0, gr.x1, gr.y1, q)) continue;
      for (uint32_t other : gr.quads) {
        const Recorded& o = recorded_[other];
        if (overlaps(o.x0, o.y0, o.x1, o.y1, q)) {
          after = g;
          break;
        }
      }
    }
    Group* target = nullptr;
    for (size_t g = after; g < groups.size(); ++g)
      if (groups[g].fill == q.fill && groups[g].clip == q.clip && groups[g].glyphs == q.glyphs) {
        target = &groups[g];
        break;
      }
    if (!target) {
      groups.push_back({q.fill, q.clip, q.glyphs, q.x0, q.y0, q.x1, q.y1, {}});
      target = &groups.back();
    }
    target->x0 = std::min(target->x0, q.x0), target->y0 = std::min(target->y0, q.y0);
    target->x1 = std::max(target->x1, q.x1), target->y1 = std::max(target->y1, q.y1);
    target->quads.push_back(qi);
  }
  indices_.reserve(recorded_.size() * 6);
  for (const Group& g : groups) {
    Batch b;
    b.firstIndex = static_cast<uint32_t>(indices_.size());
    b.indexCount = static_cast<uint32_t>(g.quads.size() * 6);
    b.fill = g.fill;
    b.glyphs = g.glyphs;
    const Clip& c = clips_[g.clip];
    b.clipped = c.clipped;
    b.clipX = c.x, b.clipY = c.y, b.clipW = c.w, b.clipH = c.h;
    for (uint32_t qi : g.quads) {
      uint32_t base = qi * 4;
      indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    batches_.push_back(b);
  }
}

void Canvas2D::pushClip(Rect r) {
  if (!clipStack_.empty()) {
    const Rect& c = clipStack_.back();
    float x0 = std::max(r.x, c.x), y0 = std::max(r.y, c.y);
    float x1 = std::min(r.x + r.w, c.x + c.w), y1 = std::min(r.y + r.h, c.y + c.h);
    r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }
  clipStack_.push_back(r);
  setClip(r);
}

void Canvas2D::popClip() {
  if (clipStack_.empty()) return;
  clipStack_.pop_back();
  setClip(clipStack_.empty() ? std::nullopt : std::optional<Rect>(clipStack_.back()));
}

}  // namespace pf
