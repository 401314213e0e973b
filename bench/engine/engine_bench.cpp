// Frame cost of the engine with many idle behaviours, scene load costs, and the time from app start
// to the main menu (less the splash's fixed 0.3 s wait).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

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

// Loading a play scene whose levels hold N pieces in all (a mix of walls, boxes, trees and lines,
// 5,000 to a level file so each file stays well under the content size cap). The figure to compare
// across sizes is the time per piece: flat means the load grows linearly with the pieces.
static void BM_LoadLevelPieces(benchmark::State& state) {
  namespace fs = std::filesystem;
  pf::Log::setEcho(false);
  const int pieces = int(state.range(0)), perLevel = 5000;
  fs::path dir = fs::temp_directory_path() / ("pc-bench-pieces-" + std::to_string(::getpid()));
  fs::create_directories(dir / "levels");
  std::string levels;
  for (int first = 0, no = 1; first < pieces; first += perLevel, ++no) {
    std::ostringstream f;
    f << R"({"template": "Level", "levelNo": )" << no
      << R"(, "ground": {"size": [400, 400]}, "pieces": [)";
    for (int i = first; i < std::min(pieces, first + perLevel); ++i) {
      float x = float(i % 100) * 2 - 100, z = float(i / 100 % 100) * 2 - 100;
      if (i > first) f << ",";
      switch (i % 4) {
        case 0:
          f << R"({"kind": "wall", "from": [)" << x << ",0," << z << R"(], "to": [)" << x + 1.5f
            << ",0," << z << "]}";
          break;
        case 1:
          f << R"({"kind": "box", "position": [)" << x << ",0," << z << R"(], "size": [1, 1, 1]})";
          break;
        case 2:
          f << R"({"kind": "tree", "position": [)" << x << ",0," << z << "]}";
          break;
        default:
          f << R"({"kind": "line", "from": [)" << x << ",0," << z << R"(], "to": [)" << x << ",0,"
            << z + 1.5f << "]}";
      }
    }
    f << "]}";
    std::string name = "levels/level" + std::to_string(no) + ".json";
    std::ofstream(dir / name) << f.str();
    levels += std::string(levels.empty() ? "" : ", ") + R"({"include": ")" + name + R"("})";
  }
  std::ofstream(dir / "play.json")
      << R"({"objects": [{"name": "Levels", "children": [)" << levels << "]}]}";
  {
    pf::Engine engine(pf::EngineOptions{dir.string(), "", true});
    pc::setupGame(engine);
    engine.registerScene("Pieces", {"play.json", {}});
    for (auto _ : state) {
      if (!engine.openScene("Pieces")) state.SkipWithError("the scene was refused");
    }
  }
  fs::remove_all(dir);
  state.counters["per_piece"] =
      benchmark::Counter(double(pieces) * double(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadLevelPieces)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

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
