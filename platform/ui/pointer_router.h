// Pointer routing: turns raw pointer input (down, move, up per pointer id) into UI events for the
// controls under the pointer.
//
// Rules, per pointer id (each finger is routed on its own, so steering and a pedal work at once):
// - A press goes to the top-most raycast target under the pointer; each kind of event then goes to
//   that target or its nearest parent that handles the kind (an icon inside a button: the button).
// - Up goes to the control that got the down, wherever the pointer is now. Click follows only when
//   the pointer is released over the same clickable control it pressed.
// - Moving at least `dragThreshold` pixels from the press point begins a drag on the pressed
//   draggable control (a control may ask for its own threshold: a steering wheel wants 0, so that
//   it turns from the first pixel); from then on every move is a drag to it, even after the finger
//   leaves it, and the release ends the drag. A tap that never moved that far gets no end-drag.
//   When the drag is taken by another control than the pressed one (a list scrolling under a
//   button), the button gets its up at once and no click.
// - Enter and exit follow the chain of controls under the pointer; a finger (id > 0) leaves at its
//   release, the mouse (id 0) stays where it is.
// - Targets that die or go inactive in the middle of a press are dropped quietly.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/misc/math.h"

namespace pf {

enum class UiEvent { Enter, Exit, Down, Up, Click, BeginDrag, Drag, EndDrag, Count };
const char* uiEventName(UiEvent e);

// What a control's handler receives. Positions are screen pixels, x right, y up.
struct UiPointerData {
  int pointerId = 0;
  Vec2 position;
  Vec2 pressPosition;
  Vec2 delta;  // since the previous event of this pointer
  bool dragging = false;
  bool consumed = false;  // a handler marks the event as taken
  void consume() { consumed = true; }
};

using UiTarget = uint64_t;  // 0 = nothing

// The router's view of the UI it routes into.
class UiTargets {
 public:
  virtual ~UiTargets() = default;
  virtual UiTarget hitTest(Vec2 screenPx) = 0;      // top-most raycast target, or 0
  virtual UiTarget parentOf(UiTarget t) = 0;        // 0 above the top
  virtual bool handles(UiTarget t, UiEvent e) = 0;  // t has a handler for e
  virtual bool alive(UiTarget t) = 0;               // exists and is active
  virtual void deliver(UiTarget t, UiEvent e, UiPointerData& data) = 0;
  // The drag threshold the control asks for, in pixels; below 0 uses the router's.
  virtual float dragThresholdOf(UiTarget) { return -1; }
};

struct UiPointerInput {
  enum class Kind { Down, Up, Move };
  Kind kind = Kind::Move;
  int id = 0;
  Vec2 position;
};

class PointerRouter {
 public:
  float dragThreshold = 10.0f;  // pixels

  void handle(const UiPointerInput& in, UiTargets& ui);

  // The pointer's current press landed on a UI control (world input such as the orbit camera
  // ignores those presses).
  bool pressedOnUi(int pointerId) const;
  bool isPressed(int pointerId) const;
  bool isDragging(int pointerId) const;
  // Forget every pointer without sending anything (the scene they pointed into is gone).
  void reset() { pointers_.clear(); }

 private:
  struct Pointer {
    bool pressed = false;
    bool dragging = false;
    bool clickable = false;
    Vec2 pressPos, lastPos;
    UiTarget downTarget = 0, clickTarget = 0, dragTarget = 0, hit = 0;
    std::vector<UiTarget> hovered;  // innermost first
  };
  UiTarget handlerFor(UiTarget t, UiEvent e, UiTargets& ui) const;
  UiTarget dragHandlerFor(UiTarget t, UiTargets& ui) const;
  void send(UiTarget t, UiEvent e, Pointer& p, int id, Vec2 pos, UiTargets& ui);
  void hover(Pointer& p, int id, Vec2 pos, UiTarget hit, UiTargets& ui);
  void release(Pointer& p, int id, Vec2 pos, UiTargets& ui, bool allowClick);

  std::map<int, Pointer> pointers_;
};

}  // namespace pf
