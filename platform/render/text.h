// Text: TrueType fonts (stb_truetype), measurement and layout.
//
// Nothing here needs a GL context, so headless runs lay out and measure text exactly as a windowed
// run does. Sizes are in canvas units (the font's em size); layout coordinates are y up, like the
// canvas: a box is (x, y) bottom-left plus width and height, and glyph positions are baselines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/misc/math.h"

namespace pf {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;  // bottom-left corner and size
  constexpr bool operator==(const Rect&) const = default;
  bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

struct TextStyle {
  float size = 24;
  bool bold = false;
  Color color = Color::white();
  HAlign align = HAlign::Left;
  VAlign valign = VAlign::Top;
  bool wrap = false;         // break lines at spaces to fit the box width
  float lineSpacing = 1.0f;  // multiple of the font's line height
  bool shadow = false;       // a soft drop shadow under the text
  Color shadowColor{0, 0, 0, 0.55f};
  Vec2 shadowOffset{1.5f, -1.5f};  // canvas units
};

// Raster of one glyph: coverage bytes, row 0 at the top; offsets from the pen position in pixels,
// y down from the baseline as the font rasteriser gives them.
struct GlyphBitmap {
  int width = 0, height = 0;
  int xoff = 0, yoff = 0;
  std::vector<uint8_t> coverage;
};

class Font {
 public:
  Font();
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  bool load(const std::string& path);  // logs one line on failure
  bool loaded() const;
  const std::string& path() const { return path_; }

  // Metrics at an em size in any unit.
  float ascent(float size) const;
  float descent(float size) const;  // negative: below the baseline
  float lineHeight(float size) const;
  float advance(uint32_t codepoint, float size) const;
  float kerning(uint32_t a, uint32_t b, float size) const;
  bool hasGlyph(uint32_t codepoint) const;

  GlyphBitmap rasterize(uint32_t codepoint, float pixelSize) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string path_;
};

// The game's two faces, DejaVu Sans and its bold, found through the system's font configuration
// and loaded on first use.
class Fonts {
 public:
  static constexpr const char* kFamily = "DejaVu Sans";
  static constexpr const char* kPackage = "fonts-dejavu-core";
  static Font& get(bool bold);
  // The file of the face; `warning` says when the family is missing (the nearest font the system
  // has is used) or when there is no font at all ("" is returned).
  static std::string find(bool bold, std::string& warning);
};

struct GlyphPlacement {
  uint32_t codepoint;
  float x, y;  // pen position on the baseline, canvas units
};

struct TextLine {
  size_t first = 0, count = 0;  // range in TextLayout::glyphs
  float width = 0;
  float baseline = 0;
};

struct TextLayout {
  std::vector<GlyphPlacement> glyphs;
  std::vector<TextLine> lines;
  Vec2 size;    // width of the widest line, height of all lines
  Rect bounds;  // where the block sits after alignment
};

std::u32string decodeUtf8(std::string_view text);
std::u32string decodeUtf16(
    std::u16string_view text);  // pairs surrogates; a lone half becomes U+FFFD

// Lays out text in box with the style's size, alignment and wrapping. Text may overflow the box.
TextLayout layoutText(std::u32string_view text, const TextStyle& style, Rect box);
TextLayout layoutText(std::string_view utf8, const TextStyle& style, Rect box);

// Size of the text block (widest line, all lines); wrapWidth > 0 wraps at spaces.
Vec2 measureText(std::string_view utf8, float size, bool bold = false, float wrapWidth = 0);
Vec2 measureText(std::u16string_view utf16, float size, bool bold = false, float wrapWidth = 0);

}  // namespace pf
