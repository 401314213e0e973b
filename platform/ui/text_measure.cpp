/*
 * Label text is converted between UTF-8 and UTF-16, stepped through by whole characters and given
 * an estimated size. The measurer walks with nextCharIndex(), so a surrogate pair counts as one
 * character's width. textMeasurer() hands out the installed measurer, or a built-in approximate
 * one when none is set.
 */
#include "platform/ui/text_measure.h"

#include <algorithm>
#include <vector>

namespace pf {

namespace {
// U+1F600 leaves 0xF600 after the subtraction, whose upper and lower ten bits give the pair D83D
// DE00.
void appendUnits(std::u16string& out, uint32_t cp) {
  if (cp >= 0x10000 && cp <= 0x10FFFF) {
    cp -= 0x10000;
    out.push_back(char16_t(0xD800 + (cp >> 10)));
    out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(char16_t(cp));
  }
}
bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
}  // namespace

std::u16string toUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char c = (unsigned char)s[i];
    // A continuation byte or an impossible lead byte gets length 0. A sequence cut off by the end
    // of the string is refused too, and each of its bytes becomes its own U+FFFD.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    uint32_t cp = 0xFFFD;
    if (len == 0 || i + size_t(len) > s.size()) {
      ++i;
      out.push_back(char16_t(0xFFFD));
      continue;
    }
    cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      unsigned char cc = (unsigned char)s[i + size_t(k)];
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // The smallest value each length may encode, which rejects overlong forms: C0 80 decodes to 0,
    // below 0x80.
    static const uint32_t minFor[5] = {0, 0, 0x80, 0x800, 0x10000};
    // An encoded surrogate is kept as its unit: labels store a half-appended pair that way.
    if (!ok || cp < minFor[len] || cp > 0x10FFFF) {
      ++i;  // resynchronise on the next byte
      out.push_back(char16_t(0xFFFD));
      continue;
    }
    appendUnits(out, cp);
    i += size_t(len);
  }
  return out;
}

std::string toUtf8(std::u16string_view s, bool keepLoneSurrogates) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t cp = s[i];
    // Pairs are joined first, so the branch below sees only lone halves. A kept half then falls
    // into the three-byte case.
    if (isHigh(s[i]) && i + 1 < s.size() && isLow(s[i + 1])) {
      cp = 0x10000 + ((uint32_t(s[i]) - 0xD800) << 10) + (uint32_t(s[i + 1]) - 0xDC00);
      ++i;
    } else if ((isHigh(s[i]) || isLow(s[i])) && !keepLoneSurrogates) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(char(cp));
    } else if (cp < 0x800) {
      out.push_back(char(0xC0 | (cp >> 6)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(char(0xE0 | (cp >> 12)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(char(0xF0 | (cp >> 18)));
      out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

size_t nextCharIndex(std::u16string_view s, size_t i) {
  if (i >= s.size()) return s.size();
  if (isHigh(s[i]) && i + 1 < s.size() && isLow(s[i + 1])) return i + 2;
  return i + 1;
}

size_t prevCharIndex(std::u16string_view s, size_t i) {
  if (i == 0) return 0;
  // An index past the end is clamped, so it steps back from the end of the text.
  i = std::min(i, s.size());
  if (i >= 2 && isLow(s[i - 1]) && isHigh(s[i - 2])) return i - 2;
  return i - 1;
}

size_t charCount(std::u16string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); i = nextCharIndex(s, i)) ++n;
  return n;
}

// ---------------------------------------------------------------------------------------- measure
Vec2 ApproximateTextMeasurer::measure(std::u16string_view text, float size, bool bold,
                                      float wrapWidth) const {
  const float w = size * (bold ? 0.6f : 0.55f);
  // Starting with one line makes empty text zero wide but one line tall.
  std::vector<float> lines{0};
  // Words are measured whole so a wrap never splits one; a word wider than the box stands alone.
  float word = 0, spaces = 0;
  auto flushWord = [&] {
    float& line = lines.back();
    // The test on line keeps a first word in place however wide it is. At size 10 and wrapWidth
    // 30, "ab cde" needs 11 + 5.5 + 16.5 = 33, so "cde" starts a new line and the space before it
    // is dropped.
    if (wrapWidth > 0 && line > 0 && line + spaces + word > wrapWidth)
      lines.push_back(word);
    else
      line += spaces + word;
    word = spaces = 0;
  };
  for (size_t i = 0; i < text.size(); i = nextCharIndex(text, i)) {
    char16_t c = text[i];
    if (c == u'\n') {
      flushWord();
      lines.push_back(0);
    } else if (c == u' ') {
      // Flushing only when a word is pending lets a run of spaces add up before the next word.
      if (word > 0) flushWord();
      spaces += w;
    } else {
      word += w;
    }
  }
  flushWord();
  float widest = *std::max_element(lines.begin(), lines.end());
  return {widest, lines.size() * lineHeight(size, bold)};
}

float ApproximateTextMeasurer::lineHeight(float size, bool) const { return size * 1.2f; }

namespace {
const TextMeasurer* g_measurer = nullptr;
}

const TextMeasurer& textMeasurer() {
  static const ApproximateTextMeasurer fallback;
  return g_measurer ? *g_measurer : fallback;
}

// Only the pointer is kept, so the measurer must outlive its use here; pass null before destroying
// it.
void setTextMeasurer(const TextMeasurer* m) { g_measurer = m; }

}  // namespace pf
