// Frames per second of the demo level (about 300 objects) with the HUD canvas at 1280x720.
// Run offscreen (SDL_VIDEODRIVER=offscreen) or under xvfb-run; pin cores with taskset -c 0,1.
// Each frame is finished (glFinish) so the figure is what the software rasteriser really does.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <cstdlib>
#include <string>

#include "demo_scene.h"
#include "platform/render/components.h"
#include "platform/render/gl.h"
#include "platform/render/window.h"

using namespace pf;

namespace {

// Cores this process may run on (taskset narrows it). The software rasteriser sizes its thread pool
// from the machine's core count, not the affinity mask, so it is told; a real 2-core machine would
// get the same pool.
int usableCores() {
  cpu_set_t set;
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}
const bool kThreadsSet = [] {
  setenv("LP_NUM_THREADS", std::to_string(usableCores()).c_str(), 0);
  return true;
}();

struct Fixture {
  Window window;
  Renderer renderer;
  demo::Level level;
  bool ok = false;
  Fixture() {
    WindowDesc wd;
    wd.vsync = false;
    wd.resizable = false;
    ok = window.open(wd) && renderer.init();
    if (ok) level = demo::buildLevel(renderer);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void frames(benchmark::State& state, int quality, bool hud) {
  Fixture& f = fixture();
  if (!f.ok) {
    state.SkipWithError("no GL window");
    return;
  }
  f.renderer.setQuality(defaultQualityLevels()[quality]);
  f.renderer.setEnvironment(Environment::day());
  float t = 0;
  for (auto _ : state) {
    f.window.pumpEvents();
    f.renderer.beginFrame(f.window.drawableWidth(), f.window.drawableHeight());
    demo::submitLevel(f.renderer, f.level);
    f.renderer.addCamera(demo::chaseCamera(t));
    if (hud) demo::drawHud(f.renderer.canvas(), t);
    f.renderer.endFrame();
    f.window.swap();
    glFinish();
    t += 1 / 60.0f;
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["objects"] = f.level.objectCount();
  state.counters["drawCalls"] = f.renderer.stats().drawCalls;
  state.counters["cores"] = usableCores();
  state.SetLabel(f.window.videoDriver() + " " + std::to_string(f.window.drawableWidth()) + "x" +
                 std::to_string(f.window.drawableHeight()) + " " +
                 defaultQualityLevels()[quality].name);
}

// The same view at the default quality under each weather, as the play scene sets it up: rain and
// snow fall with their haze, the night has its street lamps and the car's two headlights.
enum class Sky { Sunny, Night, Raining, Snow };

void weather(benchmark::State& state, Sky sky) {
  Fixture& f = fixture();
  if (!f.ok) {
    state.SkipWithError("no GL window");
    return;
  }
  const int quality = 2;  // the game's default
  f.renderer.setQuality(defaultQualityLevels()[quality]);
  Environment env = sky == Sky::Night ? Environment::night() : Environment::day();
  Weather w;
  if (sky == Sky::Raining) {
    env = withHaze(env, {0.541f, 0.565f, 0.6f}, 0.8f);
    w.kind = Weather::Kind::Rain;
  } else if (sky == Sky::Snow) {
    env = withHaze(env, {0.902f, 0.922f, 0.941f}, 0.8f);
    w.kind = Weather::Kind::Snow;
  }
  float t = 0;
  for (auto _ : state) {
    f.window.pumpEvents();
    f.renderer.beginFrame(f.window.drawableWidth(), f.window.drawableHeight());
    f.renderer.setEnvironment(env);
    w.time = t;
    f.renderer.setWeather(w);
    demo::submitLevel(f.renderer, f.level);
    CameraView cam = demo::chaseCamera(t);
    if (sky == Sky::Night) {
      // A light under each of the demo's lamp heads and two headlights ahead of the camera.
      for (int i = 0; i < 12; ++i)
        f.renderer.addLight({{-40 + i * 7.5f, 6.85f, 41.5f}, {1, 0.89f, 0.66f}, 1.8f, 13.0f});
      Vec3 ahead = cam.position + cam.rotation.forward() * 6.0f;
      for (float side : {-0.6f, 0.6f})
        f.renderer.addLight({ahead + cam.rotation.right() * side + Vec3{0, -2.0f, 0},
                             {1, 0.95f, 0.84f},
                             2.4f,
                             24.0f,
                             cam.rotation.forward(),
                             55.0f});
    }
    f.renderer.addCamera(cam);
    demo::drawHud(f.renderer.canvas(), t);
    f.renderer.endFrame();
    f.window.swap();
    glFinish();
    t += 1 / 60.0f;
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["drawCalls"] = f.renderer.stats().drawCalls;
  state.counters["lights"] = f.renderer.stats().lights;
  state.counters["cores"] = usableCores();
}

}  // namespace

BENCHMARK_CAPTURE(weather, sunny, Sky::Sunny)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(weather, night, Sky::Night)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(weather, raining, Sky::Raining)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(weather, snow, Sky::Snow)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

BENCHMARK_CAPTURE(frames, very_low_hud, 0, true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(frames, low_hud, 1, true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(frames, medium_hud, 2, true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(frames, high_hud, 3, true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(frames, ultra_hud, 4, true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

BENCHMARK_MAIN();
