// The log keeps only its newest lines, so hours of play hold it at a bounded size, and a reader
// that counts lines by total() reads on past the drops.
#include <gtest/gtest.h>

#include <string>

#include "platform/misc/log.h"

TEST(Log, KeepsTheNewestLinesAndCountsTheDroppedOnes) {
  pf::Log::setEcho(false);
  pf::Log::clear();
  const size_t written = pf::Log::kKept * 2 + 7;
  size_t seen = 0;  // a reader checking in now and then, as the headless runner does
  std::string lastSeen;
  for (size_t i = 0; i < written; ++i) {
    pf::Log::info("line " + std::to_string(i));
    if (i % 4999 == 0 || i + 1 == written) {
      const auto& lines = pf::Log::lines();
      size_t total = pf::Log::total(), first = total - lines.size();
      ASSERT_LE(first, seen) << "a reader checking this often never misses a line";
      for (; seen < total; ++seen) lastSeen = lines[seen - first].text;
    }
  }
  EXPECT_LE(pf::Log::lines().size(), pf::Log::kKept);
  EXPECT_EQ(pf::Log::total(), written);
  EXPECT_EQ(seen, written);
  EXPECT_EQ(lastSeen, "line " + std::to_string(written - 1));
  EXPECT_EQ(pf::Log::lines().back().text, lastSeen);
  EXPECT_TRUE(pf::Log::contains("line " + std::to_string(written - 10)));
  EXPECT_FALSE(pf::Log::contains("line 0"));
  pf::Log::clear();
  EXPECT_EQ(pf::Log::total(), 0u);
  pf::Log::setEcho(true);
}
