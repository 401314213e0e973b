// Keys, pointers and axes as the game sees them in one frame. The window layer (or the headless
// script) queues raw events; the engine applies them at the start of each frame, so edges
// (pressed/released this frame) are stable for every hook of that frame.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/misc/math.h"

namespace pf {

class SceneObject;

enum class Key {
  Unknown,
  Return,
  Escape,
  Space,
  Backspace,
  Tab,
  Left,
  Right,
  Up,
  Down,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Num0,
  Num1,
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  LeftShift,
  RightShift,
  LeftCtrl,
  RightCtrl,
  PageUp,
  PageDown,
  // A game controller's buttons, fed as keys so menus, recordings and replays treat them alike.
  PadA,
  PadB,
  PadX,
  PadY,
  PadBack,
  PadStart,
  PadLeftShoulder,
  PadRightShoulder,
  PadUp,
  PadDown,
  PadLeft,
  PadRight,
  Count
};
const char* keyName(Key k);
Key keyFromName(
    std::string_view name);  // "Return", "Escape", "Left", "A", "F11"...; Unknown if none

enum class PointerKind { Down, Up, Move };
struct PointerEvent {
  PointerKind kind = PointerKind::Move;
  int id = 0;     // 0 = mouse / first finger
  Vec2 position;  // window pixels, x right, y up
};

// Named analogue inputs (gamepad sticks, tilt). Values in [-1, 1].
enum class Axis { Steer, Throttle, Brake, Tilt, Count };

class Input {
 public:
  // --- queries for the current frame
  bool key(Key k) const { return held_[size_t(k)]; }
  bool keyDown(Key k) const { return down_[size_t(k)]; }
  bool keyUp(Key k) const { return up_[size_t(k)]; }
  // k went down this frame while a Shift key was held. Asked of the press itself, not of the
  // frame's end: a quick Shift+Tab can go down and up within one frame.
  bool keyDownShifted(Key k) const { return down_[size_t(k)] && shiftedDown_[size_t(k)]; }
  const std::string& textTyped() const { return text_; }
  const std::vector<PointerEvent>& pointerEvents() const { return pointers_; }
  Vec2 pointerPosition() const { return pointerPos_; }
  float axis(Axis a) const { return axes_[size_t(a)]; }
  // The window lost the keyboard focus or was minimised since the last frame.
  bool focusLost() const { return focusLost_; }
  // A behaviour that acted on this press of k takes the whole press: its down edge is gone for
  // the rest of this frame, and its release (now or in a later frame) is seen by nobody. One
  // press of Escape thus never does two things, whichever screen reads the down or the up edge.
  void consumePress(Key k) {
    down_[size_t(k)] = false;
    if (up_[size_t(k)])
      up_[size_t(k)] = false;
    else if (held_[size_t(k)])
      swallowUp_[size_t(k)] = true;
  }

  // The input stack: whether this frame's keys reach a behaviour on `o` (null for one off the UI,
  // such as the level's pause key). Only what is in front of the topmost open panel sees keys;
  // the UI system answers once it is installed, everything does before.
  bool keysReach(const SceneObject* o) const { return !keyGate || keyGate(o); }
  std::function<bool(const SceneObject*)> keyGate;
  // Whether the last thing the player touched was a key or a pad button (the focus ring shows)
  // rather than the mouse or a finger.
  bool keyboardMode() const { return keyboardMode_; }
  void setKeyboardMode(bool on) { keyboardMode_ = on; }

  // A pad button standing in for a key in the menus (A for Return, B for Escape, the d-pad for
  // the arrows): from now until the button's release the press is also a press of `as`, with the
  // same edges, so a screen that acts on the release sees it too. Called on the frame it went down.
  void mirrorPress(Key pad, Key as);

  // --- feeding (window layer, scripts, tests); applied at the next frame start
  void queueKey(Key k, bool down) { queuedKeys_.push_back({k, down}); }
  // A key event for the frame that is starting, as if it had been queued before it (a device
  // read at the frame's start: the game controller).
  void applyNow(Key k, bool down);
  void queueText(const std::string& utf8) { queuedText_ += utf8; }
  void queuePointer(PointerEvent e) { queuedPointers_.push_back(e); }
  void setAxis(Axis a, float v) { axes_[size_t(a)] = v; }
  void queueFocusLost() { queuedFocusLost_ = true; }
  void setWindowSize(int w, int h) {
    windowW_ = w;
    windowH_ = h;
  }
  int windowWidth() const { return windowW_; }
  int windowHeight() const { return windowH_; }
  // The window's pixels, as the window layer measured them (0 until it says: the renderer then
  // asks the GL layer).
  void setDrawableSize(int w, int h) {
    drawableW_ = w;
    drawableH_ = h;
  }
  int drawableWidth() const { return drawableW_; }
  int drawableHeight() const { return drawableH_; }

  // Takes the events queued so far out of the queue (a replay being watched keeps the player's
  // own keys and pointers for its controls; the replayed game never sees them).
  struct QueuedKey {
    Key key;
    bool down;
  };
  void takeQueued(std::vector<QueuedKey>& keys, std::vector<PointerEvent>& pointers);

  // Engine: moves queued events into this frame's state.
  void beginFrame();

  // Sees each key event as it is applied at a frame's start (the run recorder keeps them). Empty
  // for none.
  std::function<void(Key, bool down)> keyTap;

 private:
  struct KeyEvent {
    Key k;
    bool down;
  };
  std::array<bool, size_t(Key::Count)> held_{}, down_{}, up_{}, swallowUp_{}, shiftedDown_{};
  std::array<Key, size_t(Key::Count)> mirror_{};  // Unknown: the key stands for nothing else
  std::array<float, size_t(Axis::Count)> axes_{};
  std::vector<KeyEvent> queuedKeys_;
  std::string queuedText_, text_;
  std::vector<PointerEvent> queuedPointers_, pointers_;
  Vec2 pointerPos_;
  bool focusLost_ = false, queuedFocusLost_ = false;
  int windowW_ = 1280, windowH_ = 720;
  bool keyboardMode_ = false;
  int drawableW_ = 0, drawableH_ = 0;
};

}  // namespace pf
