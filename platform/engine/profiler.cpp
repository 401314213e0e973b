/*
 * Turns per-frame timings into a history and into summary figures. Timings gather in current_
 * while a frame runs; the next beginFrame() closes that frame, copies it to last_ and the ring,
 * and starts an empty one. recent() copies frames out of the ring, and summarize() reduces such a
 * copy to means, ranks and a maximum for text() to print.
 */
#include "platform/engine/profiler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pf {

const char* frameStageName(FrameStage s) {
  // Entries follow the order of FrameStage, so a new stage needs its name at the same position.
  static const char* names[] = {"input", "physics", "behaviours", "shadow",
                                "scene", "canvas",  "present"};
  size_t i = static_cast<size_t>(s);
  return i < kFrameStageCount ? names[i] : "?";
}

void FrameProfiler::beginFrame() {
  Clock::time_point now = Clock::now();
  // The first call, or the first after clear(), has no earlier start to measure from, so it
  // records nothing.
  if (started_) {
    current_.frameMs = std::chrono::duration<double, std::milli>(now - frameStart_).count();
    last_ = current_;
    ring_[next_] = current_;
    next_ = (next_ + 1) % kHistory;
    count_ = std::min(count_ + 1, kHistory);
  }
  started_ = true;
  frameStart_ = now;
  current_ = {};
}

std::vector<FrameSample> FrameProfiler::recent(size_t n) const {
  n = std::min(n, count_);
  std::vector<FrameSample> out;
  out.reserve(n);
  // next_ is the slot to be written next, so the newest frame sits just before it. Adding kHistory
  // first keeps the unsigned subtraction from wrapping: next_ 2 and n 3 give slots 1023, 0, 1.
  for (size_t i = 0; i < n; ++i) out.push_back(ring_[(next_ + kHistory - n + i) % kHistory]);
  return out;
}

void FrameProfiler::clear() {
  // The ring keeps its old samples; a count_ of 0 is what hides them.
  count_ = next_ = 0;
  started_ = false;
  current_ = last_ = {};
}

FrameSummary FrameProfiler::summarize(const std::vector<FrameSample>& frames) {
  FrameSummary s;
  s.frames = frames.size();
  if (frames.empty()) return s;
  std::vector<double> t;
  t.reserve(frames.size());
  for (const FrameSample& f : frames) {
    t.push_back(f.frameMs);
    s.meanMs += f.frameMs;
    s.meanDrawCalls += f.drawCalls;
    for (size_t i = 0; i < kFrameStageCount; ++i) s.stageMeanMs[i] += f.ms[i];
  }
  const double n = static_cast<double>(frames.size());
  s.meanMs /= n;
  s.meanDrawCalls /= n;
  for (double& m : s.stageMeanMs) m /= n;
  std::sort(t.begin(), t.end());
  // Nearest rank: the smallest time that at least p of the frames do not exceed.
  auto rank = [&](double p) {
    // With 10 frames, p 0.5 gives k = 5 and so t[4], while p 0.99 gives ceil(9.9) = 10, the
    // slowest frame.
    size_t k = static_cast<size_t>(std::ceil(p * n));
    return t[std::clamp<size_t>(k, 1, t.size()) - 1];
  };
  s.medianMs = rank(0.5);
  s.p99Ms = rank(0.99);
  s.maxMs = t.back();
  return s;
}

std::string FrameSummary::text() const {
  char buf[160];
  std::snprintf(buf, sizeof buf, "median %.2f ms  p99 %.2f ms  mean %.2f ms  draws %.0f |",
                medianMs, p99Ms, meanMs, meanDrawCalls);
  std::string out = buf;
  for (size_t i = 0; i < kFrameStageCount; ++i) {
    std::snprintf(buf, sizeof buf, " %s %.2f", frameStageName(static_cast<FrameStage>(i)),
                  stageMeanMs[i]);
    out += buf;
  }
  return out;
}

}  // namespace pf
