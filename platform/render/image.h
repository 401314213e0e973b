// RGBA8 images in memory (top row first), the generated surface textures and PNG writing.
// Plain CPU code: textures are generated and checked without a GL context.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/misc/math.h"

namespace pf {

struct Pixmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // RGBA8, row 0 is the top

  Pixmap() = default;
  Pixmap(int w, int h, Color fill = {0, 0, 0, 0});
  bool empty() const { return width <= 0 || height <= 0; }
  uint8_t* at(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
  const uint8_t* at(int x, int y) const {
    return &pixels[(static_cast<size_t>(y) * width + x) * 4];
  }
  Color color(int x, int y) const;
  void set(int x, int y, Color c);
  // Alpha-blends c over the pixel (straight alpha).
  void blend(int x, int y, Color c);
};

// The texels of box-filtered mip level `level` (1 = half size, 2 = quarter, ...) that cover the
// level-0 rectangle [x0, x1) x [y0, y1). The rectangle is widened to whole texels of that level and
// handed back in that level's coordinates through the same references. Lets a texture refresh the
// changed part of its mip chain instead of rebuilding all of it.
Pixmap reduceRegion(const Pixmap& base, int level, int& x0, int& y0, int& x1, int& y1);

// Writes a PNG; false (and one log line) on failure.
bool savePng(const std::string& path, const Pixmap& image);

// Surface textures for level geometry. All tile seamlessly.
enum class TextureKind {
  White,
  Asphalt,
  Road,         // asphalt with edge lines and a dashed centre line running along V
  ParkingBays,  // asphalt with a bay's white side line and end line: tile one bay per repeat
  Grass,
  Snow,
  Concrete,  // slabs with joints
  Checker,   // 2 x 2 black and white squares per repeat
  Water,
  Brick,
  Stripes,  // diagonal hazard stripes, yellow and black
  Sand,
};

std::string_view textureKindName(TextureKind kind);
std::optional<TextureKind> textureKindFromName(std::string_view name);
Pixmap generateTexture(TextureKind kind, int size = 256);

// Tileable value noise and fractal noise in [0, 1], period `period` lattice cells over [0, 1).
float tileNoise(float u, float v, int period, uint32_t seed);
float tileFbm(float u, float v, int period, int octaves, uint32_t seed);

}  // namespace pf
