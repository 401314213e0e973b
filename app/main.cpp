// The game executable.
//
//   parking                         play: a window where a display exists, else the headless demo
//   parking --headless [--script F] run a script (default: the demo) without a window
//   parking --script F              run a script in a window (screenshots allowed)
//   parking --screenshot F --frames N   play N frames in a window, then save a PNG
//   parking save dump FILE | save write FILE   look into / write a vehicle save file
// Common: --data-dir DIR (persistent data folder), --content DIR, --seed N, --size WxH (window),
//         --fps N (frame cap in a window; default the display's refresh rate, 0 = uncapped)
// Ads: --ads FILE (ad settings, JSON), --ad KEY=VALUE (one setting; see platform/ads/ad_config.h)
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/runner.h"
#include "game/setup.h"
#include "platform/ads/ad_config.h"
#include "platform/ads/ads_system.h"
#include "platform/misc/log.h"
#include "platform/misc/random.h"
#ifdef PC_HAVE_RENDER
#include "platform/render/window.h"
#endif

#if __has_include("economy/SaveCli.h")
#include "economy/SaveCli.h"
#define PC_HAVE_SAVE_CLI 1
#endif
#if __has_include("platform/render/game_render.h")
#include "platform/render/game_render.h"
#define PC_HAVE_GAME_RENDER 1
#endif

namespace {

struct Args {
  bool headless = false;
  std::string script, screenshot, dataDir, contentDir;
  int frames = 0;
  int fps = -1;  // -1: the display's refresh rate (60 when unknown); 0: uncapped
  int width = 1280, height = 720;
  uint64_t seed = 1;
  bool seedGiven = false;
};

int usage(const char* msg) {
  std::cerr << "parking: " << msg << "\n"
            << "usage: parking [--headless] [--script FILE] [--screenshot FILE --frames N] "
               "[--data-dir DIR]\n"
            << "               [--content DIR] [--seed N] [--size WIDTHxHEIGHT] [--fps N]\n"
            << "               [--ads FILE] [--ad KEY=VALUE]\n"
            << "       parking save dump FILE | parking save write FILE\n";
  return 2;
}

bool displayAvailable() {
  const char* drv = std::getenv("SDL_VIDEODRIVER");
  if (drv && (std::strcmp(drv, "offscreen") == 0)) return true;
  if (drv && std::strcmp(drv, "dummy") == 0) return false;
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

#ifdef PC_HAVE_RENDER
pf::Key mapKey(SDL_Keycode k) {
  switch (k) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return pf::Key::Return;
    case SDLK_ESCAPE:
      return pf::Key::Escape;
    case SDLK_SPACE:
      return pf::Key::Space;
    case SDLK_BACKSPACE:
      return pf::Key::Backspace;
    case SDLK_TAB:
      return pf::Key::Tab;
    case SDLK_LEFT:
      return pf::Key::Left;
    case SDLK_RIGHT:
      return pf::Key::Right;
    case SDLK_UP:
      return pf::Key::Up;
    case SDLK_DOWN:
      return pf::Key::Down;
    case SDLK_LSHIFT:
      return pf::Key::LeftShift;
    case SDLK_RSHIFT:
      return pf::Key::RightShift;
    case SDLK_LCTRL:
      return pf::Key::LeftCtrl;
    case SDLK_RCTRL:
      return pf::Key::RightCtrl;
    default:
      break;
  }
  if (k >= SDLK_a && k <= SDLK_z) return pf::Key(int(pf::Key::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return pf::Key(int(pf::Key::Num0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return pf::Key(int(pf::Key::F1) + (k - SDLK_F1));
  return pf::Key::Unknown;
}

// SDL events become engine input: keys, typed text, mouse as pointer 0, fingers as 1.., pad axes.
void feed(pf::Engine& engine, pf::Window& win, const SDL_Event& ev) {
  auto& in = engine.input();
  int h = win.height();
  switch (ev.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (!ev.key.repeat) in.queueKey(mapKey(ev.key.keysym.sym), ev.type == SDL_KEYDOWN);
      break;
    case SDL_TEXTINPUT:
      in.queueText(ev.text.text);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (ev.button.which == SDL_TOUCH_MOUSEID) break;
      in.queuePointer({ev.type == SDL_MOUSEBUTTONDOWN ? pf::PointerKind::Down : pf::PointerKind::Up,
                       0,
                       {float(ev.button.x), float(h - ev.button.y)}});
      break;
    case SDL_MOUSEMOTION:
      if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
      in.queuePointer({pf::PointerKind::Move, 0, {float(ev.motion.x), float(h - ev.motion.y)}});
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      pf::PointerKind k = ev.type == SDL_FINGERDOWN ? pf::PointerKind::Down
                          : ev.type == SDL_FINGERUP ? pf::PointerKind::Up
                                                    : pf::PointerKind::Move;
      in.queuePointer({k,
                       1 + int(ev.tfinger.fingerId % 8),
                       {ev.tfinger.x * win.width(), (1 - ev.tfinger.y) * h}});
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      float v = ev.caxis.value / 32767.0f;
      if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
        in.setAxis(pf::Axis::Steer, std::abs(v) < 0.1f ? 0 : v);
      if (ev.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) in.setAxis(pf::Axis::Throttle, v);
      if (ev.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) in.setAxis(pf::Axis::Brake, v);
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      SDL_GameControllerOpen(ev.cdevice.which);
      break;
    default:
      break;
  }
}

// The refresh rate of the display the window is on; 60 when the display does not say.
int displayRefreshRate(pf::Window& win) {
  SDL_DisplayMode mode;
  int index = win.sdlWindow() ? SDL_GetWindowDisplayIndex(win.sdlWindow()) : 0;
  if (SDL_GetCurrentDisplayMode(index < 0 ? 0 : index, &mode) == 0 && mode.refresh_rate > 0)
    return mode.refresh_rate;
  return 60;
}

#endif

// A fresh folder under the system's temporary folder; "" when none can be made.
std::string makeDemoDataDir() {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string templ = (base / "parking-demo-XXXXXX").string();
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  return mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
}

bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

int runHeadless(pf::Engine& engine, const std::string& scriptFile) {
  std::string text;
  std::string file = scriptFile.empty() ? engine.contentDir() + "/scripts/demo.json" : scriptFile;
  if (!readFile(file, text)) {
    std::cerr << "parking: cannot read script " << file << "\n";
    return 2;
  }
  nlohmann::json script;
  if (std::string err = pc::parseScript(text, script); !err.empty()) {
    std::cerr << "parking: " << file << ": " << err << "\n";
    return 2;
  }
  std::string first = script.value("scene", "Splash");
  if (!engine.openScene(first)) {
    std::cerr << "parking: scene \"" << first << "\" could not be opened\n";
    return 1;
  }
  pc::RunResult r = pc::runScript(engine, script);
  std::cout.flush();
  pc::printSummary(r, std::cout);
  return r.ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "save") {
#ifdef PC_HAVE_SAVE_CLI
    return runSaveCli(args, std::cin, std::cout, std::cerr);
#else
    return usage("save tools are not built in");
#endif
  }
  Args a;
  for (size_t i = 0; i < args.size(); ++i) {
    auto value = [&](const char* flag) -> std::string {
      if (i + 1 >= args.size()) {
        usage((std::string(flag) + " needs a value").c_str());
        std::exit(2);
      }
      return args[++i];
    };
    if (args[i] == "--headless")
      a.headless = true;
    else if (args[i] == "--script")
      a.script = value("--script");
    else if (args[i] == "--screenshot")
      a.screenshot = value("--screenshot");
    else if (args[i] == "--frames")
      a.frames = std::atoi(value("--frames").c_str());
    else if (args[i] == "--fps") {
      std::string v = value("--fps");
      char* end = nullptr;
      long n = std::strtol(v.c_str(), &end, 10);
      if (v.empty() || *end || n < 0 || n > 1000)
        return usage("--fps wants a whole number from 0 (uncapped) to 1000");
      a.fps = int(n);
    } else if (args[i] == "--data-dir")
      a.dataDir = value("--data-dir");
    else if (args[i] == "--size") {
      std::string v = value("--size");
      if (std::sscanf(v.c_str(), "%dx%d", &a.width, &a.height) != 2 || a.width < 160 ||
          a.height < 120 || a.width > 7680 || a.height > 4320)
        return usage("--size wants WIDTHxHEIGHT, e.g. 1280x720");
    } else if (args[i] == "--content")
      a.contentDir = value("--content");
    else if (args[i] == "--seed") {
      a.seed = std::strtoull(value("--seed").c_str(), nullptr, 10);
      a.seedGiven = true;
    } else if (args[i] == "--ads") {
      for (auto& e : pf::ads::loadSettingsFile(pf::ads::runAdSettings(), value("--ads")))
        return usage(e.c_str());
    } else if (args[i] == "--ad") {
      if (std::string e = pf::ads::applyOption(pf::ads::runAdSettings(), value("--ad")); !e.empty())
        return usage(e.c_str());
    } else
      return usage(("unknown argument " + args[i]).c_str());
  }
  pf::Random::seed(a.seed);

  bool window = !a.headless && displayAvailable();
  if (!window && !a.screenshot.empty()) return usage("--screenshot needs a display (try xvfb-run)");

  // The headless demo is a show, not a game: unless a data folder is named, it plays on a
  // throw-away one so that it never touches the player's progress.
  std::string demoDir;
  bool demo = a.script.empty() && a.dataDir.empty();
  if (demo && !window) {
    demoDir = makeDemoDataDir();
    if (demoDir.empty()) return usage("cannot create a temporary data folder for the demo");
    a.dataDir = demoDir;
  }
  struct RemoveDemoDir {
    std::string dir;
    ~RemoveDemoDir() {
      std::error_code ec;
      if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
  } removeDemoDir{demoDir};

  pf::Engine engine(pf::EngineOptions{a.contentDir, a.dataDir, false});
  engine.headless = !window;
  if (!window) {
    std::cerr << "parking: no display; playing the headless demo\n";
    pc::setupGame(engine, {false});
    return runHeadless(engine, a.script);
  }

#ifdef PC_HAVE_RENDER
  pf::Window win;
  pf::WindowDesc desc;
  desc.width = a.width;
  desc.height = a.height;
  if (!win.open(desc)) {
    std::cerr << "parking: no window could be opened; playing the headless demo\n";
    engine.headless = true;
    pc::setupGame(engine, {false});
    return runHeadless(engine, a.script);
  }
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  pc::setupGame(engine, {true});
  engine.input().setWindowSize(win.width(), win.height());

  auto screenshot = [&](const std::string& file) {
#ifdef PC_HAVE_GAME_RENDER
    return pf::saveScreenshot(win, file);
#else
    (void)file;
    return false;
#endif
  };

  if (!a.script.empty()) {
    std::string text;
    nlohmann::json script;
    if (!readFile(a.script, text)) return usage("cannot read the script");
    if (std::string err = pc::parseScript(text, script); !err.empty()) return usage(err.c_str());
    if (!engine.openScene(script.value("scene", "Splash"))) return 1;
    pc::RunHooks hooks;
    hooks.screenshot = screenshot;
    hooks.afterFrame = [&] {
      win.pumpEvents([&](const SDL_Event& ev) { feed(engine, win, ev); });
      win.swap();
    };
    pc::RunResult r = pc::runScript(engine, script, hooks);
    pc::printSummary(r, std::cout);
    return r.ok ? 0 : 1;
  }

  if (!engine.openScene("Splash")) return 1;
  using clock = std::chrono::steady_clock;
  // Frames are paced to the display (vsync does not block everywhere: Xvfb, some drivers) by
  // sleeping, and a frame that shows exactly what is on screen already is not drawn again, so
  // a menu or a paused level with nothing moving costs next to nothing.
  int fps = a.fps >= 0 ? a.fps : displayRefreshRate(win);
  auto frameLength = std::chrono::duration_cast<clock::duration>(
      std::chrono::duration<double>(fps > 0 ? 1.0 / fps : 0.0));
  pf::RenderSystem* rs = engine.system<pf::RenderSystem>();
  if (rs && a.screenshot.empty()) rs->renderer().setSkipUnchangedFrames(true);
  auto last = clock::now();
  auto nextFrame = last;
  int frame = 0;
  while (!win.quitRequested() && !engine.quitRequested()) {
    win.pumpEvents([&](const SDL_Event& ev) {
      if (rs && ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_EXPOSED)
        rs->renderer().forceRedraw();
      feed(engine, win, ev);
    });
    engine.input().setWindowSize(win.width(), win.height());
    auto now = clock::now();
    double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    engine.step(a.screenshot.empty() ? dt : 1.0 / 60);
    ++frame;
    if (!a.screenshot.empty() && frame >= std::max(1, a.frames)) {
      bool ok = screenshot(a.screenshot);
      std::cout << (ok ? "saved " : "could not save ") << a.screenshot << "\n";
      return ok ? 0 : 1;
    }
    if (!rs || rs->renderer().frameDrawn()) win.swap();
    if (fps > 0) {
      nextFrame += frameLength;
      auto now2 = clock::now();
      if (nextFrame < now2 - frameLength) nextFrame = now2;  // fell behind: don't race to catch up
      std::this_thread::sleep_until(nextFrame);
    }
  }
  if (win.lost()) std::cerr << "parking: the window was closed from outside; quitting\n";
  return 0;
#else
  pc::setupGame(engine, {false});
  return runHeadless(engine, a.script);
#endif
}
