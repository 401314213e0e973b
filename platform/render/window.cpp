#include "platform/render/window.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/misc/log.h"
#include "platform/render/gl.h"
#include "platform/render/icon.h"

namespace pf {

namespace {

// Without a GPU driver the GL is a software rasteriser that sizes its pool of drawing threads
// from the machine's cores. One thread more than the cores this process may run on keeps a frame
// from waiting on a thread the system paused while it shared a core with the game's own thread,
// the X server or the sound mixer: on two cores the slowest frames (99th percentile) came down by
// a third or more, and the median a little. GPU drivers ignore it, and a value already set (by the
// player or a benchmark) stays.
void sizeSoftwareRasteriser() {
  cpu_set_t set;
  int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  setenv("LP_NUM_THREADS", std::to_string(cores + 1).c_str(), 0);
}

// Another client may destroy our window (a crashed compositor, a tool closing it), and the X
// server itself may go away. Xlib's own handlers end the process with status 1 in both cases;
// losing the window is an ordinary way for a game to end, so it ends the loop (or, when the
// connection is gone and Xlib will not return, the process) with status 0. Preferences and the
// save file are written when they change, so nothing is pending at that point.
std::atomic<bool> g_windowLost{false};
// Our window's id on the display, and whether this thread is asking the display about it itself.
std::atomic<unsigned long> g_ourWindow{0};
thread_local bool t_askingAboutWindow = false;

[[noreturn]] void endProcess(const char* msg, size_t len) {
  ssize_t n = write(STDERR_FILENO, msg, len);
  (void)n;
  std::fflush(stdout);
  _exit(0);
}

int onXError(Display*, XErrorEvent* e) {
  bool gone = e->error_code == BadWindow || e->error_code == BadDrawable;
  if (gone || e->error_code == BadMatch) g_windowLost = true;
  // The GL driver asks the display for the window's size before it draws and goes on with what
  // the reply left when there was none: an unset size, which it then sizes its buffers by (the
  // heap was seen corrupted this way). Nothing is pending, so the process ends here instead.
  if (gone && !t_askingAboutWindow && g_ourWindow != 0 && e->resourceid == g_ourWindow) {
    const char msg[] = "Window: the window was destroyed; quitting\n";
    endProcess(msg, sizeof msg - 1);
  }
  return 0;
}

int onXConnectionLost(Display*) {
  const char msg[] = "Window: the display connection was lost; quitting\n";
  endProcess(msg, sizeof msg - 1);
}

// SDL and the GL driver swap handlers in and out around some of their calls and may leave their
// own behind, so ours is put back before every swap (where a lost window shows first).
void watchX11() {
  XErrorHandler previous = XSetErrorHandler(onXError);
  (void)previous;
  XSetIOErrorHandler(onXConnectionLost);
}

// Asks the display for the window's attributes with our error handler in place (a gone window is
// noted, not fatal, while we ask). False when the window is not an X11 one.
bool askX11Attributes(SDL_Window* w, XWindowAttributes& attrs, Status& ok, bool sync) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  watchX11();
  t_askingAboutWindow = true;
  ok = XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attrs);
  if (sync) XSync(info.info.x11.display, False);
  t_askingAboutWindow = false;
  return true;
}

bool x11WindowGone(SDL_Window* w) {
  XWindowAttributes attrs;
  Status ok = 0;
  if (!askX11Attributes(w, attrs, ok, true)) return false;
  return !ok || g_windowLost;
}

// The window's size as the display has it. SDL takes a fullscreen window for the size of the
// screen at once, also when no window manager carries the change out and the window stays as it
// was: drawing and laying out for SDL's figure would then cut the frame off.
bool x11WindowSize(SDL_Window* w, int& width, int& height) {
  XWindowAttributes attrs;
  Status ok = 0;
  if (!askX11Attributes(w, attrs, ok, false)) return false;
  if (!ok || attrs.width <= 0 || attrs.height <= 0) return false;
  width = attrs.width;
  height = attrs.height;
  return true;
}

}  // namespace

Window::~Window() { close(); }

bool Window::open(const WindowDesc& desc) {
  if (window_) return true;
  sizeSoftwareRasteriser();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Log::error(std::string("Window: cannot start SDL video: ") + SDL_GetError());
    return false;
  }
  ownsVideo_ = true;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (desc.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (desc.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             desc.width, desc.height, flags);
  if (!window_) {
    Log::error(std::string("Window: cannot create the window: ") + SDL_GetError());
    close();
    return false;
  }
  setIcon();
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    Log::error(std::string("Window: cannot create an OpenGL 3.3 core context: ") + SDL_GetError());
    close();
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
  if (epoxy_gl_version() < 33) {
    Log::error("Window: OpenGL 3.3 is not available");
    close();
    return false;
  }
  fullscreen_ = desc.fullscreen;
  setVsync(desc.vsync);
  g_windowLost = false;
  x11_ = videoDriver() == "x11";
  if (x11_) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11)
      g_ourWindow = info.info.x11.window;
    // A display that goes away may first show as a write to its socket: without this the signal
    // ends the process (status 141) before Xlib can report the lost connection.
    struct sigaction old {};
    if (sigaction(SIGPIPE, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) signal(SIGPIPE, SIG_IGN);
    watchX11();
  }
  refreshSize();
  if (fullscreen_) Log::info("Window: fullscreen, drawing " + std::to_string(drawW_) + "x" + std::to_string(drawH_));
  quit_ = false;
  return true;
}

void Window::refreshSize() {
  if (!window_) return;
  SDL_GetWindowSize(window_, &width_, &height_);
  SDL_GL_GetDrawableSize(window_, &drawW_, &drawH_);
  // X11 has no separate pixel size (SDL draws one pixel per screen unit there), so the display's
  // own figure stands for both.
  int w = 0, h = 0;
  if (x11_ && x11WindowSize(window_, w, h)) {
    width_ = drawW_ = w;
    height_ = drawH_ = h;
  }
}

void Window::setIcon() {
  // 64 pixels: window managers scale it for title bars and task switchers.
  Pixmap icon = drawGameIcon(64);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      icon.pixels.data(), icon.width, icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return;
  SDL_SetWindowIcon(window_, surface);  // copies the pixels
  SDL_FreeSurface(surface);
}

void Window::close() {
  // Whether someone else destroyed the window: ask the display, with our handler catching the
  // answer (a quit can come before the next swap would have told us).
  if (x11_ && window_ && !lost_ && x11WindowGone(window_)) lost_ = true;
  g_ourWindow = 0;  // from here on errors about it are our own teardown's
  if (lost_) {
    // Tearing a vanished window down only raises errors that the display connection reports
    // later, when SDL has put Xlib's fatal handler back. Leave it: the process is ending.
    context_ = nullptr;
    window_ = nullptr;
    ownsVideo_ = false;
    return;
  }
  if (context_) SDL_GL_DeleteContext(context_);
  context_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  ownsVideo_ = false;
}

void Window::pumpEvents(const EventHandler& handler) {
  if (g_windowLost && !lost_) {
    Log::info("Window: the window was destroyed; quitting");
    lost_ = true;
    quit_ = true;
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        quit_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (window_ && e.window.windowID == SDL_GetWindowID(window_)) {
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
              e.window.event == SDL_WINDOWEVENT_RESIZED || e.window.event == SDL_WINDOWEVENT_EXPOSED)
            refreshSize();
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        bool enter = e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER;
        bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        if (e.type == SDL_KEYDOWN && !e.key.repeat && (e.key.keysym.sym == SDLK_F11 || (enter && alt)))
          toggleFullscreen();
        // Alt+Return is the window's alone: the menus never see it as a Return.
        if (enter && (alt || swallowEnterUp_)) {
          swallowEnterUp_ = e.type == SDL_KEYDOWN;
          continue;
        }
        break;
      }
      default:
        break;
    }
    if (handler) handler(e);
  }
}

void Window::setFullscreen(bool on) {
  if (!window_) return;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::warning(std::string("Window: fullscreen switch failed: ") + SDL_GetError());
    return;
  }
  fullscreen_ = on;
  // A window manager that carries the change out sends a size event; one that refuses it, or no
  // window manager at all, leaves the window as it is, which this asks the display about.
  refreshSize();
  Log::info(std::string(on ? "Window: fullscreen" : "Window: windowed") + ", drawing " +
            std::to_string(drawW_) + "x" + std::to_string(drawH_));
}

void Window::setVsync(bool on) {
  if (!window_) return;
  // Adaptive vsync first where the driver has it; plain vsync otherwise.
  if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
  SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void Window::swap() {
  if (!window_) return;
  if (x11_) watchX11();
  SDL_GL_SwapWindow(window_);
}

int Window::drawableWidth() const { return window_ ? drawW_ : 0; }
int Window::drawableHeight() const { return window_ ? drawH_ : 0; }

std::string Window::videoDriver() const {
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "";
}

std::string Window::glRendererName() const {
  if (!context_) return "";
  const GLubyte* s = glGetString(GL_RENDERER);
  return s ? reinterpret_cast<const char*>(s) : "";
}

}  // namespace pf
