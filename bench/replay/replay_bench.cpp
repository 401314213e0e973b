// What recording a run costs: the time per headless frame with the recorder on and off (goal:
// the difference under 1% of the frame), the recorder's own work per frame, and the size of a
// two-minute recording (goal: under 64 KiB), both at a steady 60 frames a second and with the
// uneven frame times of a real window.
//
//   ./build/bench/replay/bench_replay
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>

#include "game/setup.h"
#include "platform/engine/engine.h"
#include "platform/misc/log.h"
#include "platform/store/prefs.h"
#include "game/play/GameManager.h"
#include "game/play/RunRecorder.h"
#include "game/vehicles/Autopilot.h"

namespace {

// Level 2 driven by its autopilot, over and over; one benchmark iteration is one frame.
struct Drive {
  pf::Engine engine{pf::EngineOptions{PC_SOURCE_DIR "/content", "", true}};
  GameManager* gm = nullptr;
  Drive() {
    pf::Log::setEcho(false);
    pc::setupGame(engine);
    open();
  }
  void open() {
    pf::Prefs::setInt("Level", 2);
    pf::Prefs::setInt("Vehicle", 1);
    engine.openScene("Game Play");
    gm = engine.findObjectOfType<GameManager>();
    gm->levelManager->get<Autopilot>()->Engage();
  }
  void frame() {
    engine.step(1.0 / 60);
    if (gm->pauseUpdate) open();
    pf::Log::clear();
  }
};

void BM_HeadlessFrame(benchmark::State& state) {
  RunRecorder::setEnabled(state.range(0) != 0);
  Drive d;
  for (int i = 0; i < 120; ++i) d.frame();  // warm up
  for (auto _ : state) d.frame();
  RunRecorder::setEnabled(true);
  state.SetLabel(state.range(0) ? "recording" : "not recording");
}
BENCHMARK(BM_HeadlessFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(3);

// The recorder's own work in a frame: the controller's input kept, the pose kept, and now and then
// a key or a click.
void BM_RecorderWorkPerFrame(benchmark::State& state) {
  Drive d;
  for (int i = 0; i < 10; ++i) d.frame();
  RunRecorder recorder;
  recorder.start(2, 1, 0);
  pf::Transform& t = d.gm->vehicle->transform();
  int n = 0;
  for (auto _ : state) {
    pf::VehicleInputHub::read(d.engine);  // the hub's read goes through the recorder's tap
    recorder.frame(1.0f / 60, t);
    if (++n % 120 == 0) d.engine.input().keyTap(pf::Key::C, true);
    if (n >= int(pf::RunRecording::kMaxFrames) - 1) {
      state.PauseTiming();
      recorder.start(2, 1, 0);
      n = 0;
      state.ResumeTiming();
    }
  }
  state.counters["frames kept"] = double(recorder.run().frameTimes.size());
}
BENCHMARK(BM_RecorderWorkPerFrame)->Unit(benchmark::kNanosecond);

// Two minutes of play: the autopilot's real run (its inputs and poses) continued to 7200 frames,
// driving on round a loop, with steady or window-like frame times.
pf::RunRecording twoMinutes(bool uneven) {
  Drive d;
  RunRecorder::setEnabled(true);
  while (!d.gm->pauseUpdate) d.engine.step(1.0 / 60);
  pf::RunRecording run = d.gm->recorder.run();
  std::mt19937 rng(7);
  std::normal_distribution<double> jitter(0, 0.0012);
  const size_t frames = 2 * 60 * 60, real = run.frameTimes.size();
  pf::RunPose last = run.poses.back();
  for (size_t k = real; k < frames; ++k) {
    run.inputs.push_back(run.inputs[k % run.inputs.size()]);
    run.frameTimes.push_back(1.0f / 60);
    // 20 km/h round a 40 m circle.
    double a = double(k - real) / 60 * 5.5 / 40;
    pf::RunPose p = last;
    p.px += float(40 * std::sin(a));
    p.pz += float(40 * (1 - std::cos(a)));
    p.qy = float(std::sin(a / 2));
    p.qw = float(std::cos(a / 2));
    run.poses.push_back(p);
  }
  if (uneven)
    for (float& dt : run.frameTimes) dt = float(std::clamp(1.0 / 60 + jitter(rng), 0.008, 0.05));
  return run;
}

void BM_TwoMinuteRecording(benchmark::State& state) {
  pf::RunRecording run = twoMinutes(state.range(0) != 0);
  size_t bytes = 0;
  for (auto _ : state) {
    std::vector<uint8_t> out = pf::encodeRun(run);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["KiB"] = double(bytes) / 1024;
  state.counters["under 64 KiB"] = bytes < 64 * 1024 ? 1 : 0;
  state.SetLabel(state.range(0) ? "window frame times" : "steady 60 fps");
}
BENCHMARK(BM_TwoMinuteRecording)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
