// The game executable.
//
//   parking                         play: a window where a display exists, else the headless demo
//   parking --headless [--script F] run a script (default: the demo) without a window
//   parking --script F              run a script in a window (screenshots allowed)
//   parking --screenshot F --frames N   play N frames in a window, then save a PNG
//   parking --replay FILE           replay a recorded level run headless; says if it reproduces
//   parking save dump FILE | save write FILE   look into / write a vehicle save file
//   parking --version               the version (and the git revision the build was made from)
// Common: --data-dir DIR (persistent data folder), --content DIR, --seed N, --size WxH (window),
//         --fullscreen / --windowed (this run's start; F11 and Alt+Return switch while playing),
//         --fps N (frame cap in a window; default the display's refresh rate, 0 = uncapped)
//         --log-startup (one log line: how long the window and the first frame took)
// Ads: --ads FILE (ad settings, JSON), --ad KEY=VALUE (one setting; see platform/ads/ad_config.h)
#include <SDL.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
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

#include "app/replay.h"
#include "build_version.h"
#include "app/runner.h"
#include "game/play/InstantReplay.h"
#include "game/setup.h"
#include "platform/ads/ad_config.h"
#include "platform/ads/ads_system.h"
#include "platform/misc/log.h"
#include "platform/misc/log_file.h"
#include "platform/misc/random.h"
#include "platform/render/frame_pacing.h"
#include "platform/render/render_system.h"
#include "platform/render/window.h"
#include "platform/store/file_read.h"
#include "platform/store/prefs.h"
#include "game/play/InstantReplay.h"

#include "game/economy/SaveCli.h"
#include "platform/render/game_render.h"

namespace {

struct Args {
  bool headless = false;
  std::string script, screenshot, dataDir, contentDir, replay;
  int frames = 0;
  int fps = -1;  // -1: the display's refresh rate (60 when unknown); 0: uncapped
  int width = 1280, height = 720;
  uint64_t seed = 1;
  bool seedGiven = false;
  bool logStartup = false;
  int fullscreen = -1;  // -1 the stored choice, 0 --windowed, 1 --fullscreen (this run only)
};

// "parking 1.0.0 (revision 0123456789ab)", the revision when the build knew it.
std::string versionLine() {
  std::string line = std::string("parking ") + PC_VERSION;
  if (*PC_REVISION) line += std::string(" (revision ") + PC_REVISION + ")";
  return line;
}

// A usage error: one line naming what was wrong, exit status 2.
int usage(const std::string& msg) {
  std::cerr << "parking: " << msg << " (parking --help lists the options)\n";
  return 2;
}

// The command line, through CLI11: every value is checked here, so the rest of main trusts Args.
// Returns -1 to go on, else the exit status (0 after --help, 2 for a bad command line).
int parseArgs(int argc, char** argv, Args& a) {
  CLI::App app{
      "A parking game. Plays in a window where a display exists, else the headless demo.\n"
      "Also: parking save dump FILE | parking save write FILE < records.json\n"
      "Exit status: 0 done, 1 a level or script failed, 2 bad usage or input.",
      "parking"};
  std::string size, adsFile;
  std::vector<std::string> adOptions;
  app.set_version_flag("--version", versionLine(), "Print the version and exit");
  app.add_flag("--headless", a.headless, "Run without a window");
  bool fullscreen = false, windowed = false;
  auto* fs = app.add_flag("--fullscreen", fullscreen,
                          "Start in desktop fullscreen (this run; the Fullscreen option stays)");
  app.add_flag("--windowed", windowed, "Start in a window (this run; the Fullscreen option stays)")
      ->excludes(fs);
  app.add_flag("--log-startup", a.logStartup,
               "Log how long the window and the first frame took to appear");
  app.add_option("--replay", a.replay,
                 "Replay a recorded level run headless; say whether it still reproduces")
      ->type_name("FILE");
  app.add_option("--script", a.script, "Run a script (JSON) instead of playing")->type_name("FILE");
  app.add_option("--screenshot", a.screenshot, "Play --frames frames in a window, save a PNG")
      ->type_name("FILE");
  app.add_option("--frames", a.frames, "Frames before the screenshot")
      ->type_name("N")
      ->check(CLI::Range(1, 10'000'000));
  app.add_option("--fps", a.fps, "Frame cap in a window (default: the display's, 0 = uncapped)")
      ->check(CLI::Range(0, 1000));
  app.add_option("--data-dir", a.dataDir, "Persistent data folder")
      ->type_name("DIR")
      ->check(CLI::Validator(
          [](std::string& v) -> std::string {
            if (v.empty()) return "needs a folder name";
            std::error_code ec;
            auto st = std::filesystem::status(v, ec);
            if (std::filesystem::exists(st) && !std::filesystem::is_directory(st))
              return v + " exists and is not a folder";
            return "";
          },
          "", "folder"));
  app.add_option("--content", a.contentDir, "Content folder")
      ->type_name("DIR")
      ->check(CLI::ExistingDirectory);
  app.add_option("--seed", a.seed, "Random seed")
      ->type_name("N")
      ->check(CLI::Validator(
          [](std::string& v) -> std::string {
            // Digits only: the number parser would wrap "-1" round to a huge seed.
            if (v.empty() || v.size() > 20 ||
                v.find_first_not_of("0123456789") != std::string::npos)
              return "wants a whole number of 0 or more, got " + v;
            // Twenty digits may still be more than 64 bits hold (the parser would wrap it).
            if (v.size() == 20 && v > "18446744073709551615")
              return "wants a whole number of at most 18446744073709551615, got " + v;
            return "";
          },
          "", "seed"));
  app.add_option("--size", size, "Window size")
      ->type_name("WIDTHxHEIGHT")
      ->check(CLI::Validator(
          [&a](std::string& v) -> std::string {
            int w = 0, h = 0, used = 0;
            if (std::sscanf(v.c_str(), "%dx%d%n", &w, &h, &used) != 2 || used != int(v.size()) ||
                w < 160 || h < 120 || w > 7680 || h > 4320)
              return "wants WIDTHxHEIGHT from 160x120 to 7680x4320, e.g. 1280x720, got " + v;
            a.width = w;
            a.height = h;
            return "";
          },
          "", "window size"));
  app.add_option("--ads", adsFile, "Ad settings (JSON)")->type_name("FILE");
  app.add_option("--ad", adOptions, "One ad setting (see platform/ads/ad_config.h)")
      ->type_name("KEY=VALUE");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::cout << versionLine() << "\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    std::string what = e.what();
    std::replace(what.begin(), what.end(), '\n', ' ');
    return usage(what);
  }
  a.seedGiven = app.count("--seed") > 0;
  if (fullscreen) a.fullscreen = 1;
  if (windowed) a.fullscreen = 0;
  if (!adsFile.empty())
    for (auto& e : pf::ads::loadSettingsFile(pf::ads::runAdSettings(), adsFile))
      return usage("--ads: " + e);
  for (auto& o : adOptions)
    if (std::string e = pf::ads::applyOption(pf::ads::runAdSettings(), o); !e.empty())
      return usage("--ad: " + e);
  return -1;
}

bool displayAvailable() {
  const char* drv = std::getenv("SDL_VIDEODRIVER");
  if (drv && (std::strcmp(drv, "offscreen") == 0)) return true;
  if (drv && std::strcmp(drv, "dummy") == 0) return false;
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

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
    case SDLK_PAGEUP:
      return pf::Key::PageUp;
    case SDLK_PAGEDOWN:
      return pf::Key::PageDown;
    default:
      break;
  }
  if (k >= SDLK_a && k <= SDLK_z) return pf::Key(int(pf::Key::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return pf::Key(int(pf::Key::Num0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return pf::Key(int(pf::Key::F1) + (k - SDLK_F1));
  return pf::Key::Unknown;
}

// What the player does (as opposed to the window's and the system's own events).
bool isPlayerInput(const SDL_Event& ev) {
  switch (ev.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYHATMOTION:
      return true;
    case SDL_CONTROLLERAXISMOTION:  // a stick at rest drifts a little
      return std::abs(int(ev.caxis.value)) > 8000;
    default:
      return false;
  }
}

// SDL events become engine input: keys, typed text, mouse as pointer 0, fingers as 1.. (the game
// controller is read by the GamepadSystem at each frame's start, which also opens and closes it).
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
    case SDL_WINDOWEVENT:
      if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
          ev.window.event == SDL_WINDOWEVENT_MINIMIZED)
        in.queueFocusLost();
      break;
    default:
      break;
  }
}

// Fullscreen is one state with three ways in: F11 and Alt+Return (the window switches itself), the
// Options row (the "Fullscreen" preference) and the command line (this run's start only). The
// preference follows what the player switched; the window follows a changed preference.
class FullscreenSync {
 public:
  explicit FullscreenSync(pf::Window& win)
      : win_(win), pref_(pf::Prefs::getInt("Fullscreen", 0) == 1), shown_(win.fullscreen()) {}
  void frame() {
    bool pref = pf::Prefs::getInt("Fullscreen", 0) == 1;
    if (win_.fullscreen() != shown_) {
      shown_ = pref_ = win_.fullscreen();
      if (pref != shown_) pf::Prefs::setInt("Fullscreen", shown_ ? 1 : 0);
    } else if (pref != pref_) {
      pref_ = pref;
      win_.setFullscreen(pref);
      shown_ = win_.fullscreen();
      // A switch the system refused: the row shows what the window is.
      if (shown_ != pref) pf::Prefs::setInt("Fullscreen", (pref_ = shown_) ? 1 : 0);
    }
  }

 private:
  pf::Window& win_;
  bool pref_, shown_;
};

// The refresh rate of the display the window is on; 60 when the display does not say.
int displayRefreshRate(pf::Window& win) {
  SDL_DisplayMode mode;
  int index = win.sdlWindow() ? SDL_GetWindowDisplayIndex(win.sdlWindow()) : 0;
  if (SDL_GetCurrentDisplayMode(index < 0 ? 0 : index, &mode) == 0 && mode.refresh_rate > 0)
    return mode.refresh_rate;
  return 60;
}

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

// A script: through the bounded reader; "" or the one-line error naming the file.
std::string readScript(const std::string& path, std::string& out) {
  pf::FileRead r = pf::readFileBounded(path, pf::kScriptMaxBytes, out);
  return r.ok() ? "" : r.error;
}

// The first scene of a run was refused: its errors are in the log already; the first one is the
// last line, and the run ends as bad input.
int refusedScene(const std::string& name, const pf::Engine& engine) {
  std::cerr << "parking: scene \"" << name << "\" refused: " << engine.refusedContent() << "\n";
  return 2;
}

// How long the process took to show something: from its start (as the system counts it, to
// 10 ms) and from the moment the window was open to the first frame on screen.
class StartupClock {
 public:
  using clock = std::chrono::steady_clock;
  StartupClock() : mainStart_(clock::now()), sinceProcessStart_(processAge()) {}
  void windowOpen() { windowOpen_ = clock::now(); }
  // Called after each swap; logs once, when on.
  void frameShown(bool on) {
    if (!on || logged_) return;
    logged_ = true;
    auto now = clock::now();
    auto secs = [](clock::duration d) { return std::chrono::duration<double>(d).count(); };
    char line[200];
    std::snprintf(line, sizeof line,
                  "Startup: window open after %.3f s, first frame %.3f s after the window, "
                  "%.3f s after the process started",
                  secs(windowOpen_ - mainStart_) + sinceProcessStart_, secs(now - windowOpen_),
                  secs(now - mainStart_) + sinceProcessStart_);
    pf::Log::info(line);
  }

 private:
  // Seconds between the process's start and now, from /proc (0 where that cannot be read).
  static double processAge() {
    std::ifstream stat("/proc/self/stat"), up("/proc/uptime");
    std::string text;
    double uptime = 0;
    if (!std::getline(stat, text) || !(up >> uptime)) return 0;
    // Field 22 (start time in clock ticks since boot) counts from the field after the name,
    // which ends with the last ')'.
    size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    for (int i = 3; i < 22 && rest >> field; ++i) {
    }
    unsigned long long ticks = 0;
    if (!(rest >> ticks)) return 0;
    long hz = sysconf(_SC_CLK_TCK);
    return hz > 0 ? std::max(0.0, uptime - double(ticks) / hz) : 0;
  }

  clock::time_point mainStart_, windowOpen_;
  double sinceProcessStart_ = 0;
  bool logged_ = false;
};

int runHeadless(pf::Engine& engine, const std::string& scriptFile) {
  std::string text;
  std::string file = scriptFile.empty() ? engine.contentDir() + "/scripts/demo.json" : scriptFile;
  if (std::string err = readScript(file, text); !err.empty()) {
    std::cerr << "parking: " << err << "\n";
    return 2;
  }
  nlohmann::json script;
  if (std::string err = pc::parseScript(text, script); !err.empty()) {
    std::cerr << "parking: " << file << ": " << err << "\n";
    return 2;
  }
  std::string first = script.value("scene", "Splash");
  if (!engine.openScene(first)) return refusedScene(first, engine);
  pc::RunResult r = pc::runScript(engine, script);
  std::cerr.flush();
  pc::printSummary(r, std::cout);
  return pc::exitStatus(r);
}

}  // namespace

int main(int argc, char** argv) {
  StartupClock startup;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "save") {
    return runSaveCli(args, std::cin, std::cout, std::cerr);
  }
  Args a;
  if (int status = parseArgs(argc, argv, a); status >= 0) return status;
  pf::Random::seed(a.seed);
  // The log on disk and the crash report (platform/misc/log_file.h).
  if (std::string crash = pf::LogFile::open(pf::LogFile::defaultDir(), versionLine()); !crash.empty())
    pf::Log::warning("The last run crashed; its report is at " + crash);

  if (!a.replay.empty()) {
    // A replay is a viewing: it runs on a throw-away data folder, so it cannot pay, unlock or
    // write anything of the player's.
    std::string dir = makeDemoDataDir();
    if (dir.empty()) return usage("cannot create a temporary data folder for the replay");
    int rc;
    {
      pf::Engine engine(pf::EngineOptions{a.contentDir, dir, false});
      engine.headless = true;
      pc::setupGame(engine, {false});
      rc = pc::replayCommand(engine, a.replay, std::cout, std::cerr);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return rc;
  }

  bool window = !a.headless && displayAvailable();
  if (!window && !a.screenshot.empty()) return usage("--screenshot needs a display (try xvfb-run)");
  // Someone at the window closes the ads; scripts and the headless demo have a simulated viewer.
  if (pf::ads::runAdSettings().viewer.empty())
    pf::ads::runAdSettings().viewer =
        window && a.script.empty() && a.screenshot.empty() ? "player" : "auto";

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

  pf::Window win;
  pf::WindowDesc desc;
  desc.width = a.width;
  desc.height = a.height;
  desc.fullscreen = a.fullscreen >= 0 ? a.fullscreen == 1 : pf::Prefs::getInt("Fullscreen", 0) == 1;
  bool opened = win.open(desc);
  startup.windowOpen();
  if (!opened) {
    std::cerr << "parking: no window could be opened; playing the headless demo\n";
    engine.headless = true;
    pc::setupGame(engine, {false});
    return runHeadless(engine, a.script);
  }
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  pc::setupGame(engine, {true});
  // Web links from the game's settings go to the desktop's opener.
  engine.linkOpener = [](const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0)
      pf::Log::warning("No program opened the link: " + std::string(SDL_GetError()));
  };
  FullscreenSync fullscreenSync(win);
  // Layout and drawing follow the window as the display has it (also when a fullscreen switch
  // was refused and the window kept its size).
  auto followWindow = [&] {
    fullscreenSync.frame();
    engine.input().setWindowSize(win.width(), win.height());
    engine.input().setDrawableSize(win.drawableWidth(), win.drawableHeight());
  };
  followWindow();

  auto screenshot = [&](const std::string& file) { return pf::saveScreenshot(win, file); };

  if (!a.script.empty()) {
    std::string text;
    nlohmann::json script;
    if (std::string err = readScript(a.script, text); !err.empty()) return usage(err);
    if (std::string err = pc::parseScript(text, script); !err.empty())
      return usage(a.script + ": " + err);
    if (!engine.openScene(script.value("scene", "Splash")))
      return refusedScene(script.value("scene", "Splash"), engine);
    pc::RunHooks hooks;
    hooks.screenshot = screenshot;
    hooks.afterFrame = [&] {
      win.pumpEvents([&](const SDL_Event& ev) { feed(engine, win, ev); });
      followWindow();
      {
        pf::FrameProfiler::Scope timed(engine.profiler(), pf::FrameStage::Present);
        win.swap();
      }
      startup.frameShown(a.logStartup);
    };
    pc::RunResult r = pc::runScript(engine, script, hooks);
    std::cerr.flush();
    pc::printSummary(r, std::cout);
    return pc::exitStatus(r);
  }

  if (!engine.openScene("Splash")) return refusedScene("Splash", engine);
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
  const auto started = last;
  auto seconds = [&](clock::time_point t) {
    return std::chrono::duration<double>(t - started).count();
  };
  auto nextFrame = last;
  int frame = 0;
  // The front end left alone rests (a few frames a second) and a window nobody sees draws nothing.
  pf::FramePacing pacing;
  const bool paced = a.screenshot.empty();
  while (!win.quitRequested() && !engine.quitRequested()) {
    auto frameStart = clock::now();
    win.pumpEvents([&](const SDL_Event& ev) {
      if (rs && ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_EXPOSED)
        rs->renderer().forceRedraw();
      if (isPlayerInput(ev)) pacing.input(seconds(frameStart));
      feed(engine, win, ev);
    });
    // Nothing is drawn once the window is gone: a software driver may crash drawing into it.
    if (win.quitRequested()) break;
    bool hidden = paced && (SDL_GetWindowFlags(win.sdlWindow()) &
                            (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
    if (hidden != pacing.hidden()) {
      pacing.setHidden(hidden);
      pacing.input(seconds(frameStart));  // back on screen: full rate, then rest again if idle
      if (rs) {
        rs->setDrawing(!hidden);
        if (!hidden) rs->renderer().forceRedraw();
      }
    }
    pacing.setMayRest(paced && engine.scene().name() == "Selection");
    followWindow();
    auto now = clock::now();
    double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    // A replay being watched paces the game itself (see game/play/InstantReplay.h).
    InstantReplay::frame(engine, a.screenshot.empty() ? dt : 1.0 / 60);
    ++frame;
    if (!a.screenshot.empty() && frame >= std::max(1, a.frames)) {
      bool ok = screenshot(a.screenshot);
      std::cout << (ok ? "saved " : "could not save ") << a.screenshot << "\n";
      return ok ? 0 : 1;
    }
    if (!hidden && (!rs || rs->renderer().frameDrawn())) {
      {
        pf::FrameProfiler::Scope timed(engine.profiler(), pf::FrameStage::Present);
        win.swap();
      }
      startup.frameShown(a.logStartup);
      if (rs)
        rs->frameWork(seconds(frameStart),
                      std::chrono::duration<double>(clock::now() - frameStart).count(),
                      1.0 / (fps > 0 ? fps : 60));
    }
    int pace = pacing.fps(seconds(clock::now()), fps);
    if (pace > 0) {
      auto length = pace == fps ? frameLength
                                : std::chrono::duration_cast<clock::duration>(
                                      std::chrono::duration<double>(1.0 / pace));
      nextFrame += length;
      auto now2 = clock::now();
      if (nextFrame < now2 - length) nextFrame = now2;  // fell behind: don't race to catch up
      if (pace == fps) {
        std::this_thread::sleep_until(nextFrame);
      } else if (nextFrame > now2) {
        // Settled, resting or unseen: the player's next key or click wakes the loop at once.
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(nextFrame - now2).count();
        if (SDL_WaitEventTimeout(nullptr, int(std::max<int64_t>(ms, 1))) == 1)
          nextFrame = clock::now();
      }
    }
  }
  if (win.lost()) std::cerr << "parking: the window was closed from outside; quitting\n";
  return 0;
}
