// The game's frame rate where it is lowest: a real window (Xvfb) on a software rasteriser,
// uncapped, the vehicle on autopilot. For each level and quality it plays a short warm-up, then
// measures
// --frames frames and prints the median and 99th-percentile frame times, the draw calls, the
// time per stage (input, physics, behaviours, shadow, scene, canvas, present) and what the last
// frame drew (triangles, instances, moving lights, the canvas's quads and the pixels they cover).
//
//   taskset -c 0,1 xvfb-run -a -s "-screen 0 1280x720x24" ./build/bench/frame/bench_frame
//   options: --levels 1,40,props  --qualities 0,1,2,3,4  --frames 600  --warmup 60  --size 1280x720
//            --shots DIR (a PNG of each level and quality after the warm-up)
//            --frames-csv FILE (every measured frame: its time, each stage and the draw calls)
//            --bare (only clears and swaps the window: what the machine and X alone cost)
//            --minimap 0|1|2 (the "MiniMap" option: off, north-up, heading-up; the game's default
//            is north-up): the same level with it off and on gives what the minimap costs
//            --alternate (with --minimap 1 or 2: the map off or on frame by frame, in one run, as
//            a fixed coin-toss sequence (a strict turn would line up with the physics steps and
//            give one half more of them), and a line for each half: what the map costs, free of the
//            drift between runs)
//            --still (measures the frame after the warm-up drawn again and again, nothing moving:
//            its spread is the machine's noise at the game's load, not the game's)
//
// The game's sound goes to SDL's audio driver as in play (SDL_AUDIODRIVER=dummy to leave it out);
// the header line says which one it got.
//
// "props" is level 1 with 4,000 static props (kerbs, lamps, trees, parked cars) around it, written
// to a copy of the content folder, so it loads the way every level does.
#include <SDL.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "game/play/GameManager.h"
#include "game/settings/Options.h"
#include "game/setup.h"
#include "game/vehicles/Autopilot.h"
#include "platform/engine/engine.h"
#include "platform/misc/log.h"
#include "platform/misc/random.h"
#include "platform/render/game_render.h"
#include "platform/render/gl.h"
#include "platform/store/prefs.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The cores it may run on (taskset narrows them). The window sizes the software rasteriser's
// threads from them as in the game (LP_NUM_THREADS set beforehand wins), so a run on two cores
// behaves as a two-core machine would.
int usableCores() {
  cpu_set_t set;
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

struct BenchOptions {
  std::vector<std::string> levels{"1", "40", "props"};
  std::vector<int> qualities{0, 1, 2, 3, 4};
  int frames = 600, warmup = 60, width = 1280, height = 720;
  std::string shots;
  std::string framesCsv;
  bool bare = false, still = false, alternate = false;
  int minimap = -1;  // -1: the game's default
};

std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  for (std::string part; std::getline(in, part, ',');)
    if (!part.empty()) out.push_back(part);
  return out;
}

bool parse(int argc, char** argv, BenchOptions& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--bare" || a == "--still" || a == "--alternate") {
      (a == "--bare" ? o.bare : a == "--still" ? o.still : o.alternate) = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    std::string v = argv[++i];
    if (a == "--levels") {
      o.levels = split(v);
    } else if (a == "--qualities") {
      o.qualities.clear();
      for (auto& q : split(v)) o.qualities.push_back(std::atoi(q.c_str()));
    } else if (a == "--frames") {
      o.frames = std::max(1, std::atoi(v.c_str()));
    } else if (a == "--warmup") {
      o.warmup = std::max(0, std::atoi(v.c_str()));
    } else if (a == "--size") {
      if (std::sscanf(v.c_str(), "%dx%d", &o.width, &o.height) != 2) return false;
    } else if (a == "--shots") {
      o.shots = v;
    } else if (a == "--frames-csv") {
      o.framesCsv = v;
    } else if (a == "--minimap") {
      o.minimap = std::clamp(std::atoi(v.c_str()), 0, 2);
    } else {
      return false;
    }
  }
  if (o.alternate && o.minimap < 1) return false;
  return !o.levels.empty() && !o.qualities.empty();
}

// Level 1 with 4,000 props on a grid around its walls, as level 2 of a copied content folder.
std::string writePropsContent(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::remove_all(to, ec);
  fs::copy(from, to, fs::copy_options::recursive, ec);
  if (ec) return "cannot copy " + from + " to " + to + ": " + ec.message();
  json level;
  std::ifstream(from + "/levels/level01.json") >> level;
  level["name"] = "Level 2";
  level["levelNo"] = 2;
  json& pieces = level["pieces"];
  const char* models[] = {"hatchback", "van", "car", "pickup"};
  const char* colours[] = {"#c0392b", "#2980b9", "#27ae60", "#8e44ad", "#f39c12"};
  int n = 0;
  // Rings of 4 x 4 m cells outside the level's 40 x 60 m walls, nearest first.
  for (int ring = 0; n < 4000; ++ring) {
    int half = 7 + ring;
    for (int gx = -half; gx <= half && n < 4000; ++gx)
      for (int gz = -half; gz <= half && n < 4000; ++gz) {
        if (std::max(std::abs(gx), std::abs(gz)) != half) continue;
        float x = gx * 4.0f, z = gz * 4.0f * 1.2f;
        if (std::fabs(x) < 24 && std::fabs(z) < 34) continue;
        json p;
        switch (n % 4) {
          case 0:
            p = {{"kind", "kerb"}, {"from", {x - 1.5f, 0, z}}, {"to", {x + 1.5f, 0, z}}};
            break;
          case 1:
            p = {{"kind", "lamp"}, {"position", {x, 0, z}}};
            break;
          case 2:
            p = {{"kind", "tree"}, {"position", {x, 0, z}}};
            break;
          default:
            p = {{"kind", "parkedCar"},
                 {"name", "Parked " + std::to_string(n)},
                 {"model", models[(n / 4) % 4]},
                 {"position", {x, 0, z}},
                 {"rotation", {0, (n / 4) % 2 ? 90 : 0, 0}},
                 {"color", colours[(n / 4) % 5]}};
        }
        pieces.push_back(p);
        ++n;
      }
  }
  level["ground"]["size"] = {400, 400};
  std::ofstream(to + "/levels/level02.json") << level.dump(1);
  return "";
}

struct Result {
  std::string level;
  std::string quality;  // as the renderer had it while measured
  pf::FrameSummary summary;
  std::vector<pf::FrameSample> frames;
  // With --alternate: the frames drawn without the map and with it.
  std::vector<pf::FrameSample> mapOff, mapOn;
  pf::FrameStats last;  // what the last measured frame drew
  // The last frame's canvas: its quads and the window pixels they cover, counted once per quad
  // (what overlaps is counted again, as the rasteriser fills it again), within the window.
  int canvasQuads = 0;
  double canvasPixels = 0;
};

// The window pixels the canvas's quads cover: each quad's four corners bound its box (a turned
// quad counts its box), clipped to the window.
double canvasPixels(const pf::Canvas2D& canvas, int w, int h) {
  const auto& v = canvas.vertices();
  double total = 0;
  for (size_t i = 0; i + 3 < v.size(); i += 4) {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (size_t k = i; k < i + 4; ++k)
      x0 = std::min(x0, v[k].x), y0 = std::min(y0, v[k].y), x1 = std::max(x1, v[k].x),
      y1 = std::max(y1, v[k].y);
    x0 = std::max(x0, 0.0f), y0 = std::max(y0, 0.0f);
    x1 = std::min(x1, static_cast<float>(w)), y1 = std::min(y1, static_cast<float>(h));
    if (x1 > x0 && y1 > y0) total += double(x1 - x0) * (y1 - y0);
  }
  return total;
}

double medianOf(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

// One half of an alternating run: its summary, and the median of the canvas stage (the map is
// drawn there), which a few slow frames move less than its mean.
void printHalf(const Result& r, const char* which, const std::vector<pf::FrameSample>& f) {
  std::vector<double> canvas;
  for (const pf::FrameSample& s : f) canvas.push_back(s.stage(pf::FrameStage::Canvas));
  std::printf("%-6s %-9s map %-3s %s | canvas median %.3f\n", r.level.c_str(), r.quality.c_str(),
              which, pf::FrameProfiler::summarize(f).text().c_str(), medianOf(canvas));
}

// One line per measured frame, so that slow frames can be told apart from the steady cost: which
// stage grew, and whether they come at a period.
class FramesCsv {
 public:
  bool open(const std::string& path) {
    out_.open(path);
    if (!out_) return false;
    out_ << "level,quality,frame,frame_ms";
    for (size_t i = 0; i < pf::kFrameStageCount; ++i)
      out_ << ',' << pf::frameStageName(static_cast<pf::FrameStage>(i)) << "_ms";
    out_ << ",untimed_ms,draws\n";
    return true;
  }
  bool isOpen() const { return out_.is_open(); }
  void write(const Result& r) {
    char buf[64];
    for (size_t n = 0; n < r.frames.size(); ++n) {
      const pf::FrameSample& f = r.frames[n];
      out_ << r.level << ',' << r.quality << ',' << n;
      double staged = 0;
      std::snprintf(buf, sizeof buf, ",%.3f", f.frameMs);
      out_ << buf;
      for (double ms : f.ms) {
        staged += ms;
        std::snprintf(buf, sizeof buf, ",%.3f", ms);
        out_ << buf;
      }
      std::snprintf(buf, sizeof buf, ",%.3f,%d\n", f.frameMs - staged, f.drawCalls);
      out_ << buf;
    }
    out_.flush();
  }

 private:
  std::ofstream out_;
};

// The window alone: a clear and a swap a frame, timed as the game's frames are (present is the
// swap). What these frames spend beyond the clear is the machine's and the X server's, not ours.
Result runBare(const BenchOptions& o, pf::Window& win) {
  pf::FrameProfiler prof;
  auto frame = [&] {
    prof.beginFrame();
    {
      pf::FrameProfiler::Scope timed(prof, pf::FrameStage::Scene);
      glViewport(0, 0, win.drawableWidth(), win.drawableHeight());
      glClearColor(0.4f, 0.6f, 0.8f, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glFinish();
    }
    win.pumpEvents();
    pf::FrameProfiler::Scope timed(prof, pf::FrameStage::Present);
    win.swap();
  };
  for (int i = 0; i < o.warmup; ++i) frame();
  prof.clear();
  for (int i = 0; i <= o.frames; ++i) frame();
  Result r{"bare", "-", {}, prof.recent(o.frames), {}, {}};
  r.summary = pf::FrameProfiler::summarize(r.frames);
  return r;
}

class Bench {
 public:
  Bench(const BenchOptions& o, pf::Window& win) : o_(o), win_(win) {}

  // Plays one level at one quality in a fresh engine; false if it could not be played.
  bool run(const std::string& contentDir, int levelNo, const std::string& label, int quality,
           Result& out) {
    std::string data =
        (fs::temp_directory_path() / ("bench-frame-" + std::to_string(getpid()))).string();
    fs::remove_all(data);
    bool ok = false;
    {
      pf::Engine engine(pf::EngineOptions{contentDir, data, true});
      engine.headless = false;
      pc::setupGame(engine, {true});
      pf::RenderSystem* rs = engine.system<pf::RenderSystem>();
      if (!rs) return false;
      pf::QualitySettings::setLevel(quality);
      pf::Prefs::setInt("Level", levelNo);
      if (o_.minimap >= 0) pf::Prefs::setInt("MiniMap", o_.minimap);
      engine.input().setWindowSize(win_.width(), win_.height());
      if (!engine.openScene("Game Play")) return false;
      engine.profiler().setExactPasses(true);
      auto frame = [&] {
        engine.step(1.0 / 60);
        win_.pumpEvents();
        pf::FrameProfiler::Scope timed(engine.profiler(), pf::FrameStage::Present);
        win_.swap();
      };
      // The first level's help panel takes the first press; the autopilot drives after it.
      for (int i = 0; i < 6; ++i) frame();
      const char* help = "/Canvas/Help/Panel/Card/Got It";
      if (pf::SceneObject* h = engine.find(help); h && h->activeInHierarchy())
        engine.scriptClick(help);
      for (int i = 0; i < 6; ++i) frame();
      GameManager* gm = engine.findObjectOfType<GameManager>();
      Autopilot* pilot = gm && gm->levelManager ? gm->levelManager->get<Autopilot>() : nullptr;
      if (pilot) pilot->Engage();
      for (int i = 0; i < o_.warmup; ++i) frame();
      if (!o_.shots.empty()) {
        std::string file = o_.shots + "/" + label + "-q" + std::to_string(quality) + ".png";
        rs->renderer().saveScreenshot(file);
        frame();
      }
      engine.profiler().clear();
      auto still = [&] {
        engine.profiler().beginFrame();
        engine.redraw();
        win_.pumpEvents();
        pf::FrameProfiler::Scope timed(engine.profiler(), pf::FrameStage::Present);
        win_.swap();
      };
      // One more: the last frame is closed by it.
      std::vector<bool> mapShown;
      uint32_t coin = 0x9e3779b9u;  // the same tosses every run
      for (int i = 0; i <= o_.frames; ++i) {
        if (o_.alternate) {
          coin ^= coin << 13, coin ^= coin >> 17, coin ^= coin << 5;
          mapShown.push_back(coin & 1);
          pf::Prefs::setInt("MiniMap", mapShown.back() ? o_.minimap : 0);
          Options::applyMiniMap(nullptr);
        }
        o_.still ? still() : frame();
      }
      std::vector<pf::FrameSample> f = engine.profiler().recent(o_.frames);
      out = {label, pf::QualitySettings::current().name, pf::FrameProfiler::summarize(f), f, {},
             {}, rs->renderer().stats()};
      out.canvasQuads = static_cast<int>(rs->renderer().canvas().quadCount());
      out.canvasPixels =
          canvasPixels(rs->renderer().canvas(), win_.drawableWidth(), win_.drawableHeight());
      if (o_.alternate)
        for (size_t i = 0; i < f.size(); ++i)
          (mapShown[i] ? out.mapOn : out.mapOff).push_back(f[i]);
      ok = pilot != nullptr;
    }
    fs::remove_all(data);
    return ok;
  }

 private:
  const BenchOptions& o_;
  pf::Window& win_;
};

// The driver the game's sound would get: opened and closed once, as each played level opens it.
std::string audioDriver() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return std::string("none (") + SDL_GetError() + ")";
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  SDL_AudioDeviceID d = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  std::string name = d ? SDL_GetCurrentAudioDriver() : std::string("none (") + SDL_GetError() + ")";
  if (d) SDL_CloseAudioDevice(d);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  BenchOptions o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: bench_frame [--levels 1,40,props] [--qualities 0,1,2,3,4] [--frames N] "
                 "[--warmup N] [--size WxH] [--shots DIR] [--frames-csv FILE] [--bare] [--still] "
                 "[--minimap 0|1|2 [--alternate]]\n");
    return 2;
  }
  pf::Log::setEcho(false);
  std::string content = PC_SOURCE_DIR "/content";
  if (const char* c = std::getenv("PC_CONTENT_DIR")) content = c;
  std::string propsContent =
      (fs::temp_directory_path() / ("bench-frame-content-" + std::to_string(getpid()))).string();
  for (auto& l : o.levels)
    if (l == "props") {
      if (std::string err = writePropsContent(content, propsContent); !err.empty()) {
        std::fprintf(stderr, "bench_frame: %s\n", err.c_str());
        return 1;
      }
      break;
    }
  if (!o.shots.empty()) fs::create_directories(o.shots);
  FramesCsv csv;
  if (!o.framesCsv.empty() && !csv.open(o.framesCsv)) {
    std::fprintf(stderr, "bench_frame: cannot write %s\n", o.framesCsv.c_str());
    return 1;
  }

  pf::Window win;
  pf::WindowDesc wd;
  wd.width = o.width;
  wd.height = o.height;
  wd.vsync = false;
  wd.resizable = false;
  if (!win.open(wd)) {
    std::fprintf(stderr, "bench_frame: no GL window (run it under xvfb-run)\n");
    return 1;
  }
  const char* rasterThreads = std::getenv("LP_NUM_THREADS");
  std::printf(
      "bench_frame: %s %dx%d, %d cores (software GL threads %s), %d frames after %d of warm-up, "
      "audio %s\n",
      win.videoDriver().c_str(), win.drawableWidth(), win.drawableHeight(), usableCores(),
      rasterThreads ? rasterThreads : "-", o.frames, o.warmup, audioDriver().c_str());
  std::printf("%-6s %-9s %s\n", "level", "quality", "figures (ms; stages are means per frame)");
  std::fflush(stdout);
  if (o.bare) {
    Result r = runBare(o, win);
    std::printf("%-6s %-9s %s\n", r.level.c_str(), r.quality.c_str(), r.summary.text().c_str());
    if (csv.isOpen()) csv.write(r);
    return 0;
  }
  Bench bench(o, win);
  int failed = 0;
  for (auto& l : o.levels) {
    bool props = l == "props";
    int levelNo = props ? 2 : std::atoi(l.c_str());
    for (int q : o.qualities) {
      Result r;
      if (!bench.run(props ? propsContent : content, levelNo, l, q, r)) {
        std::printf("%-6s q%d        could not be played\n", l.c_str(), q);
        ++failed;
        continue;
      }
      if (o.alternate) {
        printHalf(r, "off", r.mapOff);
        printHalf(r, "on", r.mapOn);
      } else {
        std::printf(
            "%-6s %-9s %s | last frame: %d triangles, %d instances, %d lights, canvas %d quads "
            "%.0fk pixels\n",
            l.c_str(), r.quality.c_str(), r.summary.text().c_str(), r.last.triangles,
            r.last.instances, r.last.lights, r.canvasQuads, r.canvasPixels / 1000);
      }
      std::fflush(stdout);
      if (csv.isOpen()) csv.write(r);
    }
  }
  std::error_code ec;
  fs::remove_all(propsContent, ec);
  return failed ? 1 : 0;
}
