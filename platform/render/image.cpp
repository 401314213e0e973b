/*
 * Fills, blends and shrinks RGBA8 images on the CPU, writes them as PNG and paints the procedural
 * surface textures. generateTexture works out one float colour per texel from the noise and band
 * helpers and stores it through Pixmap::set, which clamps and rounds to bytes. The noise comes in
 * layers: hash gives lattice values, tileNoise interpolates them on a wrapping lattice, and
 * tileFbm sums octaves of that. Seeds are constants and no state is kept between calls, so the
 * same kind and size repeat the same picture. The stb_image_write bodies are compiled here, so no
 * other source of the program may define that macro too.
 */
#include "platform/render/image.h"

#include <algorithm>
#include <array>
#include <cmath>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "platform/misc/log.h"

namespace pf {

namespace {

uint8_t u8(float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); }

}  // namespace

Pixmap::Pixmap(int w, int h, Color fill)
    : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4) {
  for (int i = 0; i < w * h; ++i) {
    pixels[i * 4 + 0] = u8(fill.r);
    pixels[i * 4 + 1] = u8(fill.g);
    pixels[i * 4 + 2] = u8(fill.b);
    pixels[i * 4 + 3] = u8(fill.a);
  }
}

// x and y must lie inside the image, here and in set() and blend(): at() indexes the pixels
// unchecked.
Color Pixmap::color(int x, int y) const {
  const uint8_t* p = at(x, y);
  return Color::rgb255(p[0], p[1], p[2], p[3]);
}

void Pixmap::set(int x, int y, Color c) {
  uint8_t* p = at(x, y);
  p[0] = u8(c.r), p[1] = u8(c.g), p[2] = u8(c.b), p[3] = u8(c.a);
}

void Pixmap::blend(int x, int y, Color c) {
  if (c.a <= 0) return;
  Color d = color(x, y);
  // Divides by the resulting alpha because stored colours are not premultiplied. Half-transparent
  // white over opaque black gives a = 0.5 + 1 * 0.5 = 1 and a grey of 0.5.
  float a = c.a + d.a * (1 - c.a);
  if (a <= 0) return;
  auto mix = [&](float s, float t) { return (s * c.a + t * d.a * (1 - c.a)) / a; };
  set(x, y, {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), a});
}

Pixmap reduceRegion(const Pixmap& base, int level, int& x0, int& y0, int& x1, int& y1) {
  const int step = 1 << level;
  // Sides halve rounding down and stop at 1, the size rule of GL mip chains.
  const int lw = std::max(1, base.width >> level), lh = std::max(1, base.height >> level);
  // The start rounds down and the end rounds up. At level 1 of a 10 texel wide base, [3, 6)
  // becomes [1, 3), which covers base texels 2 to 5. Clamping the end to at least the start keeps
  // the output size from going negative.
  x0 = std::clamp(x0 >> level, 0, lw);
  y0 = std::clamp(y0 >> level, 0, lh);
  x1 = std::clamp((x1 + step - 1) >> level, x0, lw);
  y1 = std::clamp((y1 + step - 1) >> level, y0, lh);
  Pixmap out(x1 - x0, y1 - y0);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      // Sum the block of base texels under this one (clipped at the edge of odd-sized images).
      uint32_t sum[4] = {0, 0, 0, 0}, n = 0;
      for (int by = y * step; by < std::min((y + 1) * step, base.height); ++by)
        for (int bx = x * step; bx < std::min((x + 1) * step, base.width); ++bx, ++n) {
          const uint8_t* p = base.at(bx, by);
          for (int c = 0; c < 4; ++c) sum[c] += p[c];
        }
      uint8_t* q = out.at(x - x0, y - y0);
      // Adding n / 2 rounds to nearest: a sum of 10 over 4 texels gives 3. n is 0 only when the
      // base has an empty side.
      for (int c = 0; c < 4; ++c) q[c] = static_cast<uint8_t>(n ? (sum[c] + n / 2) / n : 0);
    }
  return out;
}

bool savePng(const std::string& path, const Pixmap& image) {
  if (image.empty()) {
    Log::error("Screenshot: nothing to save to " + path);
    return false;
  }
  if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(),
                      image.width * 4)) {
    Log::error("Screenshot: cannot write " + path);
    return false;
  }
  return true;
}

// ------------------------------------------------------------------------------------------- noise

namespace {

uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}
// Keeps 24 bits, which a float holds exactly; both 0 and 1 can come out.
float hash01(int x, int y, uint32_t seed) {
  return (hash(x, y, seed) & 0xffffff) / float(0xffffff);
}
// The slope is zero at 0 and 1, so neighbouring lattice cells join without a crease.
float smooth(float t) { return t * t * (3 - 2 * t); }

}  // namespace

float tileNoise(float u, float v, int period, uint32_t seed) {
  float x = u * period, y = v * period;
  float fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  float tx = smooth(x - fx), ty = smooth(y - fy);
  // Brings lattice indices into [0, period), negative ones too, which makes the noise tile: with
  // period 4, index 4 reads point 0 and -1 reads point 3. period must not be 0.
  auto wrap = [period](int i) { return ((i % period) + period) % period; };
  float a = hash01(wrap(ix), wrap(iy), seed), b = hash01(wrap(ix + 1), wrap(iy), seed);
  float c = hash01(wrap(ix), wrap(iy + 1), seed), d = hash01(wrap(ix + 1), wrap(iy + 1), seed);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Each octave doubles the period, so the sum still tiles, and halves the weight. Dividing by the
// total weight (0.875 for 3 octaves) keeps the result in [0, 1]. octaves must be at least 1, or
// this is 0 / 0.
float tileFbm(float u, float v, int period, int octaves, uint32_t seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += tileNoise(u, v, period << o, seed + o * 17) * amp;
    norm += amp;
    amp *= 0.5f;
  }
  return sum / norm;
}

// ---------------------------------------------------------------------------------------- textures

namespace {

// Serves both lookups below, so a new kind needs an entry here and a larger array size.
constexpr std::array<std::pair<TextureKind, std::string_view>, 12> kTextureNames{{
    {TextureKind::White, "White"},
    {TextureKind::Asphalt, "Asphalt"},
    {TextureKind::Road, "Road"},
    {TextureKind::ParkingBays, "ParkingBays"},
    {TextureKind::Grass, "Grass"},
    {TextureKind::Snow, "Snow"},
    {TextureKind::Concrete, "Concrete"},
    {TextureKind::Checker, "Checker"},
    {TextureKind::Water, "Water"},
    {TextureKind::Brick, "Brick"},
    {TextureKind::Stripes, "Stripes"},
    {TextureKind::Sand, "Sand"},
}};

Color mixc(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}
Color scale(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

Color asphalt(float u, float v, uint32_t seed) {
  float n = tileFbm(u, v, 4, 5, seed);
  float grain = hash01(static_cast<int>(u * 4096), static_cast<int>(v * 4096), seed + 99);
  // Mid-tone, so a material's tint sets how dark the road is (a grey tint gives dark asphalt).
  float g = 0.42f + (n - 0.5f) * 0.2f;
  // About 7% of the grain cells become light specks and 5% dark ones.
  if (grain > 0.93f) g += 0.1f;
  if (grain < 0.05f) g -= 0.08f;
  return {g, g, g * 1.04f};
}

// Painted line paint with worn edges.
Color paintOver(Color base, Color paint, float coverage, float u, float v) {
  float wear = tileFbm(u, v, 16, 3, 7);
  return mixc(base, paint, coverage * (wear > 0.32f ? 0.95f : 0.55f));
}

float band(float x, float lo, float hi) { return (x >= lo && x <= hi) ? 1.0f : 0.0f; }

}  // namespace

std::string_view textureKindName(TextureKind kind) {
  for (auto& [k, n] : kTextureNames)
    if (k == kind) return n;
  return "?";
}

// Exact match, letter case included.
std::optional<TextureKind> textureKindFromName(std::string_view name) {
  for (auto& [k, n] : kTextureNames)
    if (n == name) return k;
  return std::nullopt;
}

Pixmap generateTexture(TextureKind kind, int size) {
  size = std::max(size, 8);
  Pixmap img(size, size, Color::white());
  const Color white{0.93f, 0.93f, 0.9f}, yellow{0.95f, 0.78f, 0.15f};
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Samples at texel centres, so u and v stay strictly between 0 and 1.
      float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      Color c = Color::white();
      switch (kind) {
        case TextureKind::White:
          break;
        case TextureKind::Asphalt:
          c = asphalt(u, v, 1);
          break;
        case TextureKind::Road: {
          c = asphalt(u, v, 2);
          float edge = band(u, 0.035f, 0.06f) + band(u, 0.94f, 0.965f);
          // Doubling v gives two dashes per repeat, at v 0 to 0.25 and 0.5 to 0.75.
          float centre = band(u, 0.49f, 0.51f) * band(std::fmod(v * 2, 1.0f), 0.0f, 0.5f);
          c = paintOver(c, white, std::min(edge, 1.0f), u, v);
          c = paintOver(c, yellow, centre, u, v);
          break;
        }
        case TextureKind::ParkingBays: {
          c = asphalt(u, v, 3);
          // Each side holds half of the side line; adjacent repeats join the halves into one 0.05
          // wide.
          float line =
              std::max(band(u, 0.0f, 0.025f) + band(u, 0.975f, 1.0f), band(v, 0.975f, 1.0f));
          c = paintOver(c, white, std::min(line, 1.0f), u, v);
          break;
        }
        case TextureKind::Grass: {
          float n = tileFbm(u, v, 4, 5, 11);
          float blade = hash01(x, y, 12);
          c = mixc(Color{0.22f, 0.42f, 0.12f}, Color{0.36f, 0.56f, 0.18f}, n);
          c = scale(c, 0.85f + blade * 0.3f);
          break;
        }
        case TextureKind::Snow: {
          float n = tileFbm(u, v, 4, 4, 21);
          c = mixc(Color{0.84f, 0.88f, 0.95f}, Color{0.98f, 0.98f, 1.0f}, n);
          if (hash01(x, y, 22) > 0.985f) c = Color::white();
          break;
        }
        case TextureKind::Concrete: {
          float n = tileFbm(u, v, 4, 5, 31);
          float g = 0.62f + (n - 0.5f) * 0.14f;
          if (hash01(x, y, 32) < 0.04f) g -= 0.08f;
          c = {g, g * 0.99f, g * 0.96f};
          // Only the low edges carry a joint, as the next repeat closes the other sides.
          float joint = band(u, 0.0f, 0.008f) + band(v, 0.0f, 0.008f);
          if (joint > 0) c = scale(c, 0.65f);
          break;
        }
        case TextureKind::Checker: {
          bool odd = (static_cast<int>(u * 2) + static_cast<int>(v * 2)) % 2;
          c = odd ? Color{0.08f, 0.08f, 0.08f} : Color{0.95f, 0.95f, 0.95f};
          break;
        }
        case TextureKind::Water: {
          float n = tileFbm(u, v, 4, 5, 41);
          // Shifting u by the first noise bends the highlights; it may pass 1, which the wrapping
          // lattice absorbs.
          float w = tileFbm(u + n * 0.1f, v, 8, 3, 42);
          c = mixc(Color{0.05f, 0.22f, 0.36f}, Color{0.12f, 0.42f, 0.55f}, n);
          if (w > 0.62f) c = mixc(c, Color{0.6f, 0.8f, 0.9f}, (w - 0.62f) * 2.0f);
          // Set last, because mixc blends alpha as well.
          c.a = 0.86f;
          break;
        }
        case TextureKind::Brick: {
          float rows = 8, cols = 4;
          float ry = v * rows;
          int row = static_cast<int>(ry);
          // Odd rows shift by half a brick. The row count must stay even for the bond to continue
          // across repeats.
          float bx = u * cols + (row % 2 ? 0.5f : 0.0f);
          float fx = bx - std::floor(bx), fy = ry - row;
          // Bricks are twice as wide as high, so these two fractions give equal joints: 0.04 / 4 =
          // 0.08 / 8 = 0.01 of the texture.
          bool mortar = fx < 0.04f || fy < 0.08f;
          // These coordinates land on lattice points, so a brick has one shade throughout. In
          // shifted rows the half brick at the right edge has index 4, which wraps to 0 and
          // matches its other half on the left.
          float n = tileNoise(std::floor(bx) / cols, row / rows, 8, 51);
          c = mortar ? Color{0.72f, 0.7f, 0.66f}
                     : mixc(Color{0.55f, 0.2f, 0.14f}, Color{0.7f, 0.32f, 0.2f}, n);
          c = scale(c, 0.92f + hash01(x, y, 52) * 0.12f);
          break;
        }
        case TextureKind::Stripes: {
          // The 0.5 period divides 1, so the diagonals meet at the texture's edges.
          float s = std::fmod(u + v, 0.5f);
          c = s < 0.25f ? Color{0.96f, 0.76f, 0.08f} : Color{0.08f, 0.08f, 0.08f};
          break;
        }
        case TextureKind::Sand: {
          float n = tileFbm(u, v, 4, 5, 61);
          c = mixc(Color{0.76f, 0.66f, 0.46f}, Color{0.88f, 0.8f, 0.6f}, n);
          c = scale(c, 0.94f + hash01(x, y, 62) * 0.1f);
          break;
        }
      }
      img.set(x, y, c);
    }
  return img;
}

}  // namespace pf
