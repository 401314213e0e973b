// Where a frame's time goes: CPU milliseconds per stage of the frame and the draw calls, for the
// in-game overlay (F3) and the frame benchmark.
//
// The engine times its own phases (input, physics, behaviours); the renderer reports its passes
// (shadow, scene, canvas) and the window loop the present. A software rasteriser works behind the
// GL calls, so the renderer waits for each pass to finish while exact timing is asked for
// (setExactPasses); otherwise the rasterising shows up in the stage that next waits on it.
//
// Frames are kept in a ring of the last kHistory, so medians and 99th percentiles need no
// allocation in play.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace pf {

enum class FrameStage { Input, Physics, Behaviours, Shadow, Scene, Canvas, Present, Count };
constexpr size_t kFrameStageCount = static_cast<size_t>(FrameStage::Count);
const char* frameStageName(FrameStage s);  // "input", "physics", ...

struct FrameSample {
  std::array<double, kFrameStageCount> ms{};  // CPU milliseconds per stage
  double frameMs = 0;                         // start of one frame to the start of the next
  int drawCalls = 0;
  double stage(FrameStage s) const { return ms[static_cast<size_t>(s)]; }
};

// Summary over a run of frames: per stage and whole-frame figures.
struct FrameSummary {
  size_t frames = 0;
  double medianMs = 0, p99Ms = 0, meanMs = 0, maxMs = 0;
  std::array<double, kFrameStageCount> stageMeanMs{};
  double meanDrawCalls = 0;
  std::string text() const;  // one line: "median 6.1 ms  p99 9.8 ms  ...  input 0.02 ..."
};

class FrameProfiler {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr size_t kHistory = 1024;

  // Times the enclosing block into a stage (adds, so a stage may be entered more than once).
  class Scope {
   public:
    Scope(FrameProfiler& p, FrameStage s) : p_(p), s_(s), t0_(Clock::now()) {}
    ~Scope() { p_.add(s_, std::chrono::duration<double, std::milli>(Clock::now() - t0_).count()); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    FrameProfiler& p_;
    FrameStage s_;
    Clock::time_point t0_;
  };

  // The engine calls this at the start of each frame: the frame under way becomes the last one.
  void beginFrame();
  void add(FrameStage s, double ms) { current_.ms[static_cast<size_t>(s)] += ms; }
  void setDrawCalls(int n) { current_.drawCalls = n; }

  // A pass of a software rasteriser only costs its real time when the caller waits for it.
  void setExactPasses(bool on) { exact_ = on; }
  bool exactPasses() const { return exact_; }

  const FrameSample& current() const { return current_; }
  const FrameSample& last() const { return last_; }
  size_t recorded() const { return count_; }  // frames in the history (at most kHistory)
  // The last n recorded frames (fewer if not that many), oldest first.
  std::vector<FrameSample> recent(size_t n) const;
  static FrameSummary summarize(const std::vector<FrameSample>& frames);
  void clear();

 private:
  FrameSample current_, last_;
  Clock::time_point frameStart_{};
  bool started_ = false, exact_ = false;
  std::array<FrameSample, kHistory> ring_{};
  size_t next_ = 0, count_ = 0;
};

}  // namespace pf
