// Text for UI labels: 16-bit text storage helpers and the measuring interface layout relies on.
//
// Labels hold their text as UTF-16 units (a character outside the basic plane is two units, and a
// label may briefly hold half of one while a typewriter effect appends unit by unit). The renderer
// supplies real glyph metrics; without it an approximate measurer keeps headless layout working.
#pragma once

#include <string>
#include <string_view>

#include "platform/misc/math.h"

namespace pf {

// Invalid bytes become U+FFFD. An encoded lone surrogate (three bytes) decodes to its unit.
std::u16string toUtf16(std::string_view utf8);
// A lone surrogate becomes U+FFFD, or with keepLoneSurrogates its own three-byte encoding, so a
// label's text can hold the first half of a pair until the second half is appended.
std::string toUtf8(std::u16string_view utf16, bool keepLoneSurrogates = false);
// Index just past the character that starts at unit i (1 or 2 units).
size_t nextCharIndex(std::u16string_view s, size_t i);
size_t prevCharIndex(std::u16string_view s, size_t i);
size_t charCount(std::u16string_view s);

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // Size of the text block in layout units; wrapWidth > 0 breaks lines at spaces to fit.
  virtual Vec2 measure(std::u16string_view text, float size, bool bold, float wrapWidth) const = 0;
  virtual float lineHeight(float size, bool bold) const = 0;
};

// Every character is 0.55 em wide (0.6 bold) and a line 1.2 em tall.
class ApproximateTextMeasurer : public TextMeasurer {
 public:
  Vec2 measure(std::u16string_view text, float size, bool bold, float wrapWidth) const override;
  float lineHeight(float size, bool bold) const override;
};

// The measurer labels use; the renderer installs its own when it loads the fonts. Null restores
// the approximate one.
const TextMeasurer& textMeasurer();
void setTextMeasurer(const TextMeasurer* m);

}  // namespace pf
