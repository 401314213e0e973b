// Frame cost of the engine with many idle behaviours, scene load costs, and the time from app start
// to the main menu (less the splash's fixed 0.3 s wait).
#include <benchmark/benchmark.h>

#include "game/setup.h"
#include "platform/engine/engine.h"
#include "platform/engine/registry.h"
#include "platform/misc/log.h"

namespace {
struct Idle : pf::Behaviour {
  int n = 0;
  void onFrame() override { ++n; }
  static void describe(pf::ClassBuilder<Idle>&) {}
};
}  // namespace
PF_REGISTER(Idle)

static void BM_FrameWithIdleBehaviours(benchmark::State& state) {
  pf::Log::setEcho(false);
  pf::Engine engine(pf::EngineOptions{"", "", true});
  for (int i = 0; i < state.range(0); ++i) engine.createObject("o")->addBehaviour<Idle>();
  engine.step(1.0 / 60);
  for (auto _ : state) engine.step(1.0 / 60);
  // The figure to compare across sizes (CPU time per behaviour per frame): it should stay flat.
  state.counters["per_behaviour"] =
      benchmark::Counter(double(state.range(0)) * double(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithIdleBehaviours)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

static void BM_Load100ObjectScene(benchmark::State& state) {
  pf::Log::setEcho(false);
  pf::Engine engine(pf::EngineOptions{"", "", true});
  engine.registerScene("Hundred", {"", [](pf::Scene& s) {
                                     for (int i = 0; i < 100; ++i)
                                       s.createRoot("o")->addBehaviour<Idle>();
                                   }});
  for (auto _ : state) {
    engine.loadScene("Hundred");
    engine.step(1.0 / 60);
  }
}
BENCHMARK(BM_Load100ObjectScene)->Unit(benchmark::kMicrosecond);

static void BM_LoadGamePlay(benchmark::State& state) {
  pf::Log::setEcho(false);
  pf::Engine engine(pf::EngineOptions{PC_SOURCE_DIR "/content", "", true});
  pc::setupGame(engine);
  for (auto _ : state) {
    engine.loadScene("Game Play");
    engine.step(1.0 / 60);
  }
}
BENCHMARK(BM_LoadGamePlay)->Unit(benchmark::kMillisecond);

// Frames and wall time from opening the splash until the main menu is active, minus the 0.3 s the
// splash waits on purpose (time runs at 1/60 per frame here, so the wait is 18 frames of stepping).
static void BM_StartToMainMenu(benchmark::State& state) {
  pf::Log::setEcho(false);
  for (auto _ : state) {
    pf::Engine engine(pf::EngineOptions{PC_SOURCE_DIR "/content", "", true});
    pc::setupGame(engine);
    engine.openScene("Splash");
    int frames = 0;
    while (frames < 1000) {
      engine.step(1.0 / 60);
      ++frames;
      pf::SceneObject* m = engine.find("Canvas/Main Menu");
      if (engine.scene().name() == "Selection" && m && m->activeInHierarchy()) break;
    }
    state.counters["frames"] = frames;
  }
}
BENCHMARK(BM_StartToMainMenu)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
