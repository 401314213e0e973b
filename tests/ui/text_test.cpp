// 16-bit label text and the fallback text measurer.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/text_measure.h"

using namespace pf;

TEST(LabelText, RoundTripsThroughSixteenBitUnits) {
  struct Row {
    std::string utf8;
    size_t units, chars;
  };
  const Row rows[] = {{"", 0, 0},
                      {"Rover", 5, 5},
                      {"Fahrer \xc3\xa4", 8, 8},
                      {"\xe2\x82\xac"
                       "5",
                       2, 2},
                      {"car \xf0\x9f\x9a\x97", 6, 5} /* outside the basic plane: two units */};
  for (const Row& r : rows) {
    std::u16string u = toUtf16(r.utf8);
    EXPECT_EQ(u.size(), r.units) << r.utf8;
    EXPECT_EQ(charCount(u), r.chars) << r.utf8;
    EXPECT_EQ(toUtf8(u), r.utf8);
  }
  // A typewriter appending unit by unit passes through half a pair: shown as a replacement mark.
  std::u16string car = toUtf16("\xf0\x9f\x9a\x97");
  EXPECT_EQ(toUtf8(car.substr(0, 1)), "\xef\xbf\xbd");
  EXPECT_EQ(nextCharIndex(car, 0), 2u);
  EXPECT_EQ(prevCharIndex(car, 2), 0u);
  // Broken UTF-8 never throws or drops the rest of the text.
  EXPECT_EQ(toUtf8(toUtf16("a\xff"
                           "b\xc3")),
            "a\xef\xbf\xbd"
            "b\xef\xbf\xbd");
  // Half a pair kept in 8-bit text survives the trip and joins its second half later.
  std::string half = toUtf8(car.substr(0, 1), true);
  EXPECT_EQ(toUtf16(half), car.substr(0, 1));
  EXPECT_EQ(toUtf8(toUtf16(half + toUtf8(car.substr(1), true))), "\xf0\x9f\x9a\x97");
}

TEST(LabelText, ApproximateMeasureWrapsAtSpaces) {
  ApproximateTextMeasurer m;
  Vec2 one = m.measure(u"abcd", 10, false, 0);
  EXPECT_FLOAT_EQ(one.x, 22);
  EXPECT_FLOAT_EQ(one.y, 12);
  EXPECT_FLOAT_EQ(m.measure(u"ab\ncdef", 10, false, 0).y, 24);
  Vec2 wrapped = m.measure(u"abcd efgh ij", 10, false, 30);
  EXPECT_FLOAT_EQ(wrapped.y, 36) << "three lines in a 30-unit box";
  EXPECT_FLOAT_EQ(wrapped.x, 22);
  EXPECT_FLOAT_EQ(m.measure(u"abcdefghijkl", 10, false, 20).y, 12) << "a long word is not split";
  EXPECT_GT(m.measure(u"abcd", 10, true, 0).x, one.x) << "bold is wider";
  EXPECT_EQ(&textMeasurer(), &textMeasurer());
}
