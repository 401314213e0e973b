// The game window: an SDL2 window with an OpenGL 3.3 core context.
//
// Works with SDL's x11 driver (a real or virtual X display) and with the offscreen driver
// (SDL_VIDEODRIVER=offscreen, EGL-backed, no display at all), which the tests use. The window owns
// only window matters: close = quit request, F11 and Alt+Return = fullscreen toggle (desktop
// fullscreen: the screen's own mode), resize bookkeeping. Every event but Alt+Return is handed on
// unchanged to the caller's handler; mapping keys to game input happens there.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>

namespace pf {

struct WindowDesc {
  std::string title = "Parking Challenge";
  int width = 1280;
  int height = 720;
  bool hidden = false;  // no visible window (tests); drawing still works with the offscreen driver
  bool resizable = true;
  bool fullscreen = false;
  bool vsync = true;
};

class Window {
 public:
  using EventHandler = std::function<void(const SDL_Event&)>;

  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens the window and makes its GL context current. On failure logs one line and returns false.
  bool open(const WindowDesc& desc = {});
  void close();
  bool isOpen() const { return window_ != nullptr; }

  // Drains SDL's queue: handles quit, close, resize and F11 itself, then hands each event to
  // handler.
  void pumpEvents(const EventHandler& handler = {});
  bool quitRequested() const { return quit_; }
  // The window was destroyed from outside (the quit request is set too).
  bool lost() const { return lost_; }
  void requestQuit() { quit_ = true; }

  void setFullscreen(bool on);
  void toggleFullscreen() { setFullscreen(!fullscreen_); }
  bool fullscreen() const { return fullscreen_; }
  void setVsync(bool on);

  void swap();

  // Window size in screen units and the drawable (framebuffer) size in pixels, as the display has
  // them (also when a fullscreen switch was not carried out).
  int width() const { return width_; }
  int height() const { return height_; }
  int drawableWidth() const;
  int drawableHeight() const;

  SDL_Window* sdlWindow() const { return window_; }
  std::string videoDriver() const;
  std::string glRendererName() const;

 private:
  void setIcon();
  void refreshSize();
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool quit_ = false;
  bool lost_ = false;
  bool x11_ = false;
  bool fullscreen_ = false;
  int width_ = 0, height_ = 0;
  int drawW_ = 0, drawH_ = 0;
  bool swallowEnterUp_ = false;  // the Return of an Alt+Return is still down
  bool ownsVideo_ = false;
};

}  // namespace pf
