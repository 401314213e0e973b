// The frame profiler's figures: stages add up within a frame, the history keeps the latest frames
// in order, and the summary's median and 99th percentile are ranks of the frame times.
#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/profiler.h"

using namespace pf;

namespace {
FrameSample sample(double frameMs, double sceneMs = 0, int draws = 0) {
  FrameSample s;
  s.frameMs = frameMs;
  s.ms[static_cast<size_t>(FrameStage::Scene)] = sceneMs;
  s.drawCalls = draws;
  return s;
}
}  // namespace

TEST(FrameProfiler, SummaryRanksFrameTimes) {
  struct Row {
    std::vector<double> times;
    double median, p99, max;
  };
  const Row rows[] = {
      {{5}, 5, 5, 5},
      {{4, 1, 3, 2}, 2, 4, 4},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 5, 10, 10},
  };
  for (const Row& r : rows) {
    std::vector<FrameSample> frames;
    for (double t : r.times) frames.push_back(sample(t));
    FrameSummary s = FrameProfiler::summarize(frames);
    EXPECT_EQ(s.frames, r.times.size());
    EXPECT_DOUBLE_EQ(s.medianMs, r.median);
    EXPECT_DOUBLE_EQ(s.p99Ms, r.p99);
    EXPECT_DOUBLE_EQ(s.maxMs, r.max);
  }
  // One spike in a hundred frames is not the 99th percentile; a second one is.
  std::vector<FrameSample> spiky(99, sample(10, 4, 30));
  spiky.push_back(sample(40, 8, 40));
  FrameSummary s = FrameProfiler::summarize(spiky);
  EXPECT_DOUBLE_EQ(s.p99Ms, 10);
  spiky.push_back(sample(40, 8, 40));
  EXPECT_DOUBLE_EQ(FrameProfiler::summarize(spiky).p99Ms, 40);
  EXPECT_NEAR(s.stageMeanMs[static_cast<size_t>(FrameStage::Scene)], 4.04, 1e-9);
  EXPECT_NEAR(s.meanDrawCalls, 30.1, 1e-9);
  EXPECT_EQ(FrameProfiler::summarize({}).frames, 0u);
}

TEST(FrameProfiler, HistoryKeepsTheLatestFramesInOrder) {
  FrameProfiler p;
  p.beginFrame();
  const int total = static_cast<int>(FrameProfiler::kHistory) + 10;
  for (int i = 0; i < total; ++i) {
    p.add(FrameStage::Input, i);
    p.add(FrameStage::Input, 0.5);  // a stage entered twice adds up
    p.beginFrame();
  }
  EXPECT_EQ(p.recorded(), FrameProfiler::kHistory);
  EXPECT_DOUBLE_EQ(p.last().stage(FrameStage::Input), total - 1 + 0.5);
  std::vector<FrameSample> r = p.recent(3);
  ASSERT_EQ(r.size(), 3u);
  for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(r[k].stage(FrameStage::Input), total - 3 + k + 0.5);
  EXPECT_EQ(p.recent(5000).size(), FrameProfiler::kHistory);
  EXPECT_GE(r[2].frameMs, 0);
  p.clear();
  EXPECT_EQ(p.recent(3).size(), 0u);
}

// The engine records one sample per frame, its own stages timed.
TEST(FrameProfiler, EngineRecordsEachFrame) {
  Engine engine{EngineOptions{"", "", true}};
  for (int i = 0; i < 4; ++i) engine.step(1 / 60.0);
  EXPECT_EQ(engine.profiler().recorded(), 3u);  // the fourth is closed by the next frame
  EXPECT_GT(engine.profiler().last().frameMs, 0);
  EXPECT_GE(engine.profiler().last().stage(FrameStage::Behaviours), 0);
}
