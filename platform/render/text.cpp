/*
 * Turns strings into positioned glyphs and supplies the font data behind them. UTF-8 or UTF-16
 * input is decoded to code points, and layoutText then breaks these into lines, measures them and
 * gives each glyph a pen position inside the box; measureText runs the same layout and keeps just
 * the size. The metrics come from two shared faces that Fonts::get locates through fontconfig and
 * loads the first time they are asked for. A face that failed to load reports zero for its
 * metrics, so layout still returns lines, of zero width and height. Rasterizing is a separate step
 * that layout does not use.
 */
#include "platform/render/text.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <fstream>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include "platform/misc/log.h"

namespace pf {

// stbtt_fontinfo keeps a pointer into the font bytes instead of a copy, so data must live as long
// as info and must not be resized after stbtt_InitFont. Holding both in one heap object lets
// ownership move without moving the bytes.
struct Font::Impl {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, lineGap = 0;
  float unitsPerEm = 2048;
};

// Defined here because unique_ptr needs the complete Impl to destroy it, and the header just
// declares that type.
Font::Font() = default;
Font::~Font() = default;

bool Font::load(const std::string& path) {
  // Set before any check, so path() names the last file tried even when loading fails.
  path_ = path;
  // Opening at the end makes tellg give the file's size.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    Log::error("Text: cannot open font " + path);
    impl_.reset();
    return false;
  }
  // Filled locally and handed to impl_ once everything has succeeded. The failure paths reset
  // impl_, so a failed reload also drops a font loaded earlier.
  auto impl = std::make_unique<Impl>();
  // Read at its size: growing the buffer as the bytes come kept up to twice the font in memory.
  std::streamoff size = in.tellg();
  in.seekg(0);
  if (size > 0) {
    impl->data.resize(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(impl->data.data()), size);
    // A short read is treated like an empty file, so a truncated buffer never reaches the parser.
    if (!in) impl->data.clear();
  }
  if (impl->data.empty()) {
    Log::error("Text: cannot read font " + path);
    impl_.reset();
    return false;
  }
  // Index 0 is the first face of a collection, or the sole face of a plain font file; a negative
  // offset means the data is not a recognised font.
  int offset = stbtt_GetFontOffsetForIndex(impl->data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&impl->info, impl->data.data(), offset)) {
    Log::error("Text: not a usable TrueType font: " + path);
    impl_.reset();
    return false;
  }
  stbtt_GetFontVMetrics(&impl->info, &impl->ascent, &impl->descent, &impl->lineGap);
  // The scale for a one-pixel em is 1 / unitsPerEm, so its reciprocal recovers the font's own
  // figure. The metrics then scale by size / unitsPerEm: 1024 units at size 24 in a 2048-unit font
  // give 12.
  impl->unitsPerEm = 1.0f / stbtt_ScaleForMappingEmToPixels(&impl->info, 1.0f);
  impl_ = std::move(impl);
  return true;
}

bool Font::loaded() const { return impl_ != nullptr; }

float Font::ascent(float size) const {
  return impl_ ? impl_->ascent * size / impl_->unitsPerEm : 0;
}
float Font::descent(float size) const {
  return impl_ ? impl_->descent * size / impl_->unitsPerEm : 0;
}
float Font::lineHeight(float size) const {
  // Descent is negative, so subtracting it adds the depth below the baseline.
  return impl_ ? (impl_->ascent - impl_->descent + impl_->lineGap) * size / impl_->unitsPerEm : 0;
}

float Font::advance(uint32_t cp, float size) const {
  if (!impl_) return 0;
  int adv = 0, lsb = 0;
  // A code point the font lacks maps to glyph 0 and gets the advance of the missing-glyph shape.
  stbtt_GetCodepointHMetrics(&impl_->info, static_cast<int>(cp), &adv, &lsb);
  return adv * size / impl_->unitsPerEm;
}

float Font::kerning(uint32_t a, uint32_t b, float size) const {
  if (!impl_) return 0;
  return stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(a), static_cast<int>(b)) *
         size / impl_->unitsPerEm;
}

bool Font::hasGlyph(uint32_t cp) const {
  return impl_ && stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp)) != 0;
}

GlyphBitmap Font::rasterize(uint32_t cp, float pixelSize) const {
  GlyphBitmap g;
  if (!impl_) return g;
  // The same em mapping as the metrics, so a bitmap made at a given size matches the advances at
  // that size.
  float s = stbtt_ScaleForMappingEmToPixels(&impl_->info, pixelSize);
  int x0, y0, x1, y1;
  stbtt_GetCodepointBitmapBox(&impl_->info, static_cast<int>(cp), s, s, &x0, &y0, &x1, &y1);
  g.width = x1 - x0;
  g.height = y1 - y0;
  g.xoff = x0;
  g.yoff = y0;
  // A glyph without ink, such as a space, has an empty box: it returns no coverage, but its
  // offsets stay set.
  if (g.width <= 0 || g.height <= 0) {
    g.width = g.height = 0;
    return g;
  }
  g.coverage.resize(static_cast<size_t>(g.width) * g.height);
  stbtt_MakeCodepointBitmap(&impl_->info, g.coverage.data(), g.width, g.height, g.width, s, s,
                            static_cast<int>(cp));
  return g;
}

std::string Fonts::find(bool bold, std::string& warning) {
  warning.clear();
  // A configuration of our own, let go once the file is known: the library's process-wide one
  // would stay allocated to the end.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) {
    warning = std::string("Text: the font configuration could not be read; the game's text needs ") +
              kFamily + " (Debian package " + kPackage + ")";
    return "";
  }
  FcPattern* want = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, kFamily, FC_WEIGHT, FcTypeInteger,
                                   bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR, FC_SLANT, FcTypeInteger,
                                   FC_SLANT_ROMAN, nullptr);
  // Both substitutions must precede the match: they apply the configuration's rules and fill in
  // the properties the pattern leaves open.
  FcConfigSubstitute(config, want, FcMatchPattern);
  FcDefaultSubstitute(want);
  FcResult result = FcResultNoMatch;
  FcPattern* got = FcFontMatch(config, want, &result);
  FcPatternDestroy(want);
  std::string path, family;
  if (got) {
    FcChar8* file = nullptr;
    FcChar8* name = nullptr;
    // The returned strings belong to the pattern, so they are copied before it is destroyed.
    if (FcPatternGetString(got, FC_FILE, 0, &file) == FcResultMatch) path = reinterpret_cast<char*>(file);
    if (FcPatternGetString(got, FC_FAMILY, 0, &name) == FcResultMatch) family = reinterpret_cast<char*>(name);
    FcPatternDestroy(got);
  }
  FcConfigDestroy(config);
  // The match is the nearest font the system has, which is another family when ours is missing:
  // the text then shows, in other letters.
  if (path.empty())
    warning = std::string("Text: no font found; the game's text needs ") + kFamily + " (Debian package " +
              kPackage + ")";
  else if (family != kFamily)
    warning = std::string("Text: ") + kFamily + " is not installed (Debian package " + kPackage +
              "); using " + family + " from " + path;
  return path;
}

Font& Fonts::get(bool bold) {
  static Font regular, boldFace;
  static bool triedRegular = false, triedBold = false;
  Font& f = bold ? boldFace : regular;
  bool& tried = bold ? triedBold : triedRegular;
  if (!tried) {
    // Set before the attempt, so a missing or broken font is searched for and logged once, not at
    // every call.
    tried = true;
    std::string warning, path = find(bold, warning);
    if (path.empty()) {
      Log::error(warning);
    } else {
      if (!warning.empty()) Log::warning(warning);
      f.load(path);
    }
  }
  return f;
}

// ------------------------------------------------------------------------------------------- UTF

std::u32string decodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra;
    uint32_t cp;
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07;
    } else {
      out.push_back(0xFFFD);  // stray continuation or invalid lead byte
      ++i;
      continue;
    }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Skips just the lead byte, so the byte that broke the sequence is decoded afresh: E2 41
      // gives U+FFFD and then 'A'.
      ++i;
      continue;
    }
    // Six bits were added per continuation byte: E2 82 AC starts at 2, becomes 0x82, then 0x20AC.
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

std::u32string decodeUtf16(std::u16string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      out.push_back(0x10000 + ((static_cast<uint32_t>(c) - 0xD800) << 10) + (s[i + 1] - 0xDC00));
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      out.push_back(0xFFFD);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// ---------------------------------------------------------------------------------------- layout

TextLayout layoutText(std::u32string_view text, const TextStyle& style, Rect box) {
  TextLayout out;
  const Font& font = Fonts::get(style.bold);
  float size = style.size;
  float lineH = font.lineHeight(size) * style.lineSpacing;

  // Break into lines: explicit newlines, then (when wrapping) at the last space that still fits.
  struct Span {
    size_t begin, end;
  };
  std::vector<Span> spans;
  auto widthOf = [&](size_t b, size_t e) {
    float w = 0;
    for (size_t i = b; i < e; ++i) {
      w += font.advance(text[i], size);
      if (i + 1 < e) w += font.kerning(text[i], text[i + 1], size);
    }
    return w;
  };
  size_t start = 0;
  // Runs one step past the end so the last line is closed like the others. Empty text gives one
  // empty line, and a trailing newline adds another.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != U'\n') continue;
    size_t b = start, e = i;
    if (style.wrap && box.w > 0) {
      while (b < e) {
        float w = 0;
        size_t lastSpace = std::u32string_view::npos, j = b;
        for (; j < e; ++j) {
          float adv = font.advance(text[j], size);
          // The first character is accepted even when it is wider than the box; otherwise the loop
          // would never advance.
          if (w + adv > box.w && j > b) break;
          if (text[j] == U' ') lastSpace = j;
          w += adv;
        }
        if (j >= e) {
          spans.push_back({b, e});
          b = e;
          break;
        }
        // With advances of 10 and a box 45 wide, "aa bb cc" overflows at index 4 and is cut at the
        // space at 2, then at 5, giving three lines. A word with no earlier space is cut at j. A
        // space at b itself does not count, as it would make an empty line.
        size_t cut = (lastSpace != std::u32string_view::npos && lastSpace > b) ? lastSpace : j;
        spans.push_back({b, cut});
        b = cut;
        while (b < e && text[b] == U' ') ++b;  // the space that broke the line is not drawn
      }
      if (start == i) spans.push_back({i, i});
    } else {
      spans.push_back({b, e});
    }
    start = i + 1;
  }

  float blockH = lineH * spans.size();
  float maxW = 0;
  for (const Span& s : spans) maxW = std::max(maxW, widthOf(s.begin, s.end));
  out.size = {maxW, blockH};

  float top = box.y + box.h;
  // y points up, so top is the block's upper edge: a 40-high block in a 100-high box at y 0 has
  // its top at 70 and its bottom at 30.
  if (style.valign == VAlign::Middle) top = box.y + (box.h + blockH) / 2;
  if (style.valign == VAlign::Bottom) top = box.y + blockH;
  // Centre the glyphs' own extent (ascent to descent) in each line slot.
  float inkAscent = font.ascent(size), inkDescent = font.descent(size);
  float pad = (lineH - (inkAscent - inkDescent)) / 2;

  float minX = 1e30f;
  for (size_t li = 0; li < spans.size(); ++li) {
    const Span& s = spans[li];
    TextLine line;
    line.width = widthOf(s.begin, s.end);
    // With lineH 30, ascent 20 and descent -5, pad is 2.5, so the baselines lie 22.5 and 52.5
    // below top.
    line.baseline = top - li * lineH - pad - inkAscent;
    float x = box.x;
    if (style.align == HAlign::Center) x = box.x + (box.w - line.width) / 2;
    if (style.align == HAlign::Right) x = box.x + box.w - line.width;
    minX = std::min(minX, x);
    line.first = out.glyphs.size();
    for (size_t i = s.begin; i < s.end; ++i) {
      out.glyphs.push_back({text[i], x, line.baseline});
      x += font.advance(text[i], size);
      if (i + 1 < s.end) x += font.kerning(text[i], text[i + 1], size);
    }
    line.count = out.glyphs.size() - line.first;
    out.lines.push_back(line);
  }
  // The widest line has the smallest x under all three alignments, so minX and maxW describe the
  // same line.
  out.bounds = {spans.empty() ? box.x : minX, top - blockH, maxW, blockH};
  return out;
}

TextLayout layoutText(std::string_view utf8, const TextStyle& style, Rect box) {
  // The decoded temporary lives until the call returns, and the layout holds copied code points,
  // not views.
  return layoutText(std::u32string_view(decodeUtf8(utf8)), style, box);
}

Vec2 measureText(std::string_view utf8, float size, bool bold, float wrapWidth) {
  TextStyle st;
  st.size = size;
  st.bold = bold;
  st.wrap = wrapWidth > 0;
  return layoutText(utf8, st, {0, 0, wrapWidth, 0}).size;
}

Vec2 measureText(std::u16string_view utf16, float size, bool bold, float wrapWidth) {
  TextStyle st;
  st.size = size;
  st.bold = bold;
  st.wrap = wrapWidth > 0;
  std::u32string t = decodeUtf16(utf16);
  return layoutText(std::u32string_view(t), st, {0, 0, wrapWidth, 0}).size;
}

}  // namespace pf
