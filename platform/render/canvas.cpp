#include "platform/render/canvas.h"

#include <cmath>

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

// The top of the atlas holds sprites (the built-in ones take 400 rows), the rest caches glyphs.
constexpr int kSpriteRows = 448;
// The atlas starts at half height, which holds the glyphs of a 1280 x 720 window with room to
// spare, and doubles once when the glyphs fill it (a larger window, a larger UI scale).
constexpr int kStartHeight = UiAtlas::kSize / 2;
constexpr int kSpritePad = 4;  // room for two mip levels without bleeding
constexpr int kGlyphPad = 2;

}  // namespace

UiAtlas& UiAtlas::shared() {
  static UiAtlas atlas;
  return atlas;
}

UiAtlas::UiAtlas() : image_(kSize, kStartHeight, {1, 1, 1, 0}), height_(kStartHeight) {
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
  glyphTop_ = kSpriteRows;
  gShelfY_ = glyphTop_;
  // Only the sprite rows go to the texture now; the glyph area follows glyph by glyph, so the
  // texture's rows that never hold a glyph are never written (a software driver then does not
  // keep them in memory).
  markAllChanged();
}

const UiAtlas::Region& UiAtlas::sprite(SpriteId id) {
  if (id < 0 || id >= static_cast<int>(sprites_.size())) id = spriteId(Sprite::White);
  if (id < static_cast<int>(pending_.size()) && pending_[id]) drawBuiltIn(id);
  return sprites_[id];
}

void UiAtlas::drawBuiltIn(SpriteId id) {
  pending_[id] = false;
  Pixmap img = generateSprite(static_cast<Sprite>(id));
  auto [x, y] = spritePos_[id];
  int w = std::min(img.width, sprites_[id].width), h = std::min(img.height, sprites_[id].height);
  for (int j = 0; j < h; ++j) std::copy(img.at(0, j), img.at(0, j) + w * 4, image_.at(x, y + j));
  markDirty(x, y, x + w, y + h);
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
  if (w + 2 * pad > kSize) return false;
  if (sx + w + 2 * pad > kSize) {
    sx = 0;
    sy += sh;
    sh = 0;
  }
  if (sy + h + 2 * pad > limit) return false;
  x = sx + pad;
  y = sy + pad;
  sx += w + 2 * pad;
  sh = std::max(sh, h + 2 * pad);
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
  auto [x, y] = spritePos_[id];
  for (int j = 0; j < img.height; ++j)
    std::copy(img.at(0, j), img.at(0, j) + img.width * 4, image_.at(x, y + j));
  markDirty(x, y, x + img.width, y + img.height);
  return id;
}

SpriteId UiAtlas::place(const std::string& name, int width, int height, int border) {
  int x = 0, y = 0;
  if (!allocate(width, height, x, y, false)) return -1;
  Region r;
  r.u0 = static_cast<float>(x) / kSize;
  r.v0 = static_cast<float>(y) / height_;
  r.u1 = static_cast<float>(x + width) / kSize;
  r.v1 = static_cast<float>(y + height) / height_;
  r.width = width;
  r.height = height;
  r.border = border;
  sprites_.push_back(r);
  spritePos_.push_back({x, y});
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
    for (int j = 0; j < bm.height; ++j)
      for (int i = 0; i < bm.width; ++i) {
        uint8_t* p = image_.at(x + i, y + j);
        p[0] = p[1] = p[2] = 255;
        p[3] = bm.coverage[static_cast<size_t>(j) * bm.width + i];
      }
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
    markGlyphDirty(x, y, x + bm.width, y + bm.height);
  }
  return glyphs_.emplace(key, g).first->second;
}

void UiAtlas::beginFrame() {
  // One waiting sprite a frame, from the second frame on: the first is shown as soon as it can be.
  if (framesBegun_++ > 0) drawOnePending();
  if (gShelfY_ > glyphTop_ + (height_ - glyphTop_) * 85 / 100) {
    if (height_ < kSize)
      grow();
    else
      resetGlyphs();
  }
}

void UiAtlas::resetGlyphs() {
  // Rows below the last shelf were never written.
  int used = std::min(height_, gShelfY_ + gShelfH_);
  for (int y = glyphTop_; y < used; ++y)
    for (int x = 0; x < kSize; ++x) {
      uint8_t* p = image_.at(x, y);
      p[0] = p[1] = p[2] = 255;
      p[3] = 0;
    }
  glyphs_.clear();
  gShelfX_ = 0, gShelfY_ = glyphTop_, gShelfH_ = 0;
  ++generation_;
  if (used > glyphTop_) markGlyphDirty(0, glyphTop_, kSize, used);
}

void UiAtlas::grow() {
  // Pixels keep their place; texture coordinates, which count in atlas heights, are halved.
  Pixmap taller(kSize, height_ * 2, {1, 1, 1, 0});
  std::copy(image_.pixels.begin(), image_.pixels.end(), taller.pixels.begin());
  image_ = std::move(taller);
  height_ *= 2;
  for (Region& r : sprites_) r.v0 *= 0.5f, r.v1 *= 0.5f;
  for (auto& [key, g] : glyphs_) g.region.v0 *= 0.5f, g.region.v1 *= 0.5f;
  ++generation_;
  markAllChanged();
}

void UiAtlas::markAllChanged() {
  markDirty(0, 0, kSize, kSpriteRows);
  if (gShelfY_ + gShelfH_ > glyphTop_) markGlyphDirty(0, glyphTop_, kSize, gShelfY_ + gShelfH_);
}

void UiAtlas::markGlyphDirty(int x0, int y0, int x1, int y1) {
  // The glyph's padding and whole texels of the two smaller mip levels go with it: the texture
  // holds nothing defined around a glyph until it is sent from here.
  constexpr int kBlock = 4;
  x0 = std::max(0, (x0 - kGlyphPad) / kBlock * kBlock);
  y0 = std::max(glyphTop_, (y0 - kGlyphPad) / kBlock * kBlock);
  x1 = std::min(kSize, (x1 + kGlyphPad + kBlock - 1) / kBlock * kBlock);
  y1 = std::min(height_, (y1 + kGlyphPad + kBlock - 1) / kBlock * kBlock);
  markDirty(x0, y0, x1, y1);
}

void UiAtlas::markDirty(int x0, int y0, int x1, int y1) {
  if (!dirty()) {
    dirtyX0_ = x0, dirtyY0_ = y0, dirtyX1_ = x1, dirtyY1_ = y1;
    return;
  }
  dirtyX0_ = std::min(dirtyX0_, x0), dirtyY0_ = std::min(dirtyY0_, y0);
  dirtyX1_ = std::max(dirtyX1_, x1), dirtyY1_ = std::max(dirtyY1_, y1);
}

void UiAtlas::dirtyRect(int& x0, int& y0, int& x1, int& y1) const {
  x0 = dirtyX0_, y0 = dirtyY0_, x1 = dirtyX1_, y1 = dirtyY1_;
}

void UiAtlas::markUploaded() { dirtyX0_ = dirtyY0_ = dirtyX1_ = dirtyY1_ = 0; }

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
  indices_.clear();
  batches_.clear();
  batches_.push_back({});
  clipStack_.clear();
  coversFrame_ = false;
}

void Canvas2D::useShape(bool shaped) {
  Batch& last = batches_.back();
  if (last.shaped == shaped) return;
  if (last.indexCount == 0) {
    last.shaped = shaped;
    return;
  }
  Batch b = last;
  b.firstIndex = static_cast<uint32_t>(indices_.size());
  b.indexCount = 0;
  b.shaped = shaped;
  batches_.push_back(b);
}

void Canvas2D::emit(const Corner c[4], Color color, float halfW, float halfH, float radius,
                    float outline, const Quad2D* f) {
  useShape(radius > 0 || outline > 0 || (f && f->fill != FillMethod::None));
  auto u8 = [](float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); };
  uint32_t base = static_cast<uint32_t>(vertices_.size());
  for (int i = 0; i < 4; ++i) {
    Vertex2D v{};
    v.x = c[i].x, v.y = c[i].y, v.u = c[i].u, v.v = c[i].v;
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
  }
  indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  batches_.back().indexCount += 6;
}

void Canvas2D::drawQuad(const Quad2D& q) {
  if (q.rect.w <= 0 || q.rect.h <= 0 || q.color.a <= 0) return;
  if (q.fill != FillMethod::None && q.fillAmount <= 0) return;
  const UiAtlas::Region& reg = UiAtlas::shared().sprite(q.sprite);
  float X = q.rect.x * sx_, Y = q.rect.y * sy_, W = q.rect.w * sx_, H = q.rect.h * sy_;
  float px = X + q.pivot.x * W, py = Y + q.pivot.y * H;
  float a = q.rotation * kDeg2Rad, ca = std::cos(a), sa = std::sin(a);
  auto place = [&](float x, float y, float u, float v) {
    float dx = x - px, dy = y - py;
    return Corner{px + dx * ca - dy * sa, py + dx * sa + dy * ca, u, v, (x - X) / W, (y - Y) / H};
  };
  float radius = std::min(q.cornerRadius * sy_, std::min(W, H) / 2);
  float outline = q.outline * sy_;

  if (!coversFrame_ && q.sprite == spriteId(Sprite::White) && q.color.a >= 1 && q.rotation == 0 &&
      q.cornerRadius <= 0 && q.outline <= 0 && (q.fill == FillMethod::None || q.fillAmount >= 1) &&
      clipStack_.empty() && X <= 0 && Y <= 0 && X + W >= pixelW_ && Y + H >= pixelH_)
    coversFrame_ = true;
  if (!q.sliced || reg.border <= 0) {
    Corner c[4] = {place(X, Y, reg.u0, reg.v1), place(X + W, Y, reg.u1, reg.v1),
                   place(X + W, Y + H, reg.u1, reg.v0), place(X, Y + H, reg.u0, reg.v0)};
    emit(c, q.color, W / 2, H / 2, radius, outline, &q);
    return;
  }
  // 9-slice: the border keeps its size in canvas units (one sprite pixel per unit), the middle
  // stretches.
  float b = reg.border * sy_;
  float bx = std::min(b, W / 2), by = std::min(b, H / 2);
  float bu = (reg.u1 - reg.u0) * reg.border / reg.width,
        bv = (reg.v1 - reg.v0) * reg.border / reg.height;
  float xs[4] = {X, X + bx, X + W - bx, X + W}, us[4] = {reg.u0, reg.u0 + bu, reg.u1 - bu, reg.u1};
  float ys[4] = {Y, Y + by, Y + H - by, Y + H}, vs[4] = {reg.v1, reg.v1 - bv, reg.v0 + bv, reg.v0};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
      Corner c[4] = {place(xs[i], ys[j], us[i], vs[j]), place(xs[i + 1], ys[j], us[i + 1], vs[j]),
                     place(xs[i + 1], ys[j + 1], us[i + 1], vs[j + 1]),
                     place(xs[i], ys[j + 1], us[i], vs[j + 1])};
      emit(c, q.color, W / 2, H / 2, radius, outline, &q);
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
  auto pass = [&](Vec2 offset, Color color) {
    if (color.a <= 0) return;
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
      emit(c, color, 0, 0, 0, 0, nullptr);
    }
  };
  if (style.shadow) pass(style.shadowOffset, style.shadowColor);
  pass({0, 0}, style.color);
  return layout;
}

void Canvas2D::setClip(const std::optional<Rect>& r) {
  Batch b;
  b.firstIndex = static_cast<uint32_t>(indices_.size());
  b.shaped = batches_.back().shaped;
  if (r) {
    b.clipped = true;
    b.clipX = static_cast<int>(std::floor(r->x * sx_));
    b.clipY = static_cast<int>(std::floor(r->y * sy_));
    b.clipW = std::max(0, static_cast<int>(std::ceil((r->x + r->w) * sx_)) - b.clipX);
    b.clipH = std::max(0, static_cast<int>(std::ceil((r->y + r->h) * sy_)) - b.clipY);
  }
  if (batches_.back().indexCount == 0)
    batches_.back() = b;
  else
    batches_.push_back(b);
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
