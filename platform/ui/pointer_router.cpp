/*
 * Each raw input updates one per-id record and becomes zero or more handler calls. handle() asks
 * the UiTargets what lies under the pointer, then works through hover(), send() and release(),
 * which all read that record. A press picks its down, click and drag targets once, at the down,
 * and later moves do not choose them again. send() derives the delta from lastPos, so a move
 * stores its position only after its events have gone out.
 */
#include "platform/ui/pointer_router.h"

#include <algorithm>

namespace pf {

const char* uiEventName(UiEvent e) {
  switch (e) {
    case UiEvent::Enter:
      return "Enter";
    case UiEvent::Exit:
      return "Exit";
    case UiEvent::Down:
      return "Down";
    case UiEvent::Up:
      return "Up";
    case UiEvent::Click:
      return "Click";
    case UiEvent::BeginDrag:
      return "BeginDrag";
    case UiEvent::Drag:
      return "Drag";
    case UiEvent::EndDrag:
      return "EndDrag";
    case UiEvent::Count:
      break;
  }
  return "?";
}

UiTarget PointerRouter::handlerFor(UiTarget t, UiEvent e, UiTargets& ui) const {
  // A dead or unhandling control is passed over and the walk goes on to its parents. The step
  // limit ends it even if the parent links form a loop.
  for (int guard = 0; t && guard < 1024; ++guard, t = ui.parentOf(t))
    if (ui.alive(t) && ui.handles(t, e)) return t;
  return 0;
}

UiTarget PointerRouter::dragHandlerFor(UiTarget t, UiTargets& ui) const {
  for (int guard = 0; t && guard < 1024; ++guard, t = ui.parentOf(t))
    if (ui.alive(t) && (ui.handles(t, UiEvent::BeginDrag) || ui.handles(t, UiEvent::Drag) ||
                        ui.handles(t, UiEvent::EndDrag)))
      return t;
  return 0;
}

void PointerRouter::send(UiTarget t, UiEvent e, Pointer& p, int id, Vec2 pos, UiTargets& ui) {
  // Liveness is asked again at every send, because a handler that ran earlier in the same press
  // can have removed the target.
  if (!t || !ui.alive(t) || !ui.handles(t, e)) return;
  UiPointerData d;
  d.pointerId = id;
  d.position = pos;
  d.pressPosition = p.pressPos;
  d.delta = pos - p.lastPos;
  d.dragging = p.dragging;
  ui.deliver(t, e, d);
}

void PointerRouter::hover(Pointer& p, int id, Vec2 pos, UiTarget hit, UiTargets& ui) {
  std::vector<UiTarget> chain;
  for (int guard = 0; hit && guard < 1024; ++guard, hit = ui.parentOf(hit))
    if (ui.alive(hit)) chain.push_back(hit);
  auto has = [](const std::vector<UiTarget>& v, UiTarget t) {
    return std::find(v.begin(), v.end(), t) != v.end();
  };
  // The record holds the new chain before the first handler runs, and both loops walk local
  // vectors. Moving from one button to its neighbour in the same panel sends Exit and Enter to the
  // buttons only, since the panel is in both chains.
  std::vector<UiTarget> old = std::move(p.hovered);
  p.hovered = chain;
  for (UiTarget t : old)  // innermost first
    if (!has(chain, t)) send(t, UiEvent::Exit, p, id, pos, ui);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)  // outermost first
    if (!has(old, *it)) send(*it, UiEvent::Enter, p, id, pos, ui);
}

void PointerRouter::release(Pointer& p, int id, Vec2 pos, UiTargets& ui, bool allowClick) {
  send(p.downTarget, UiEvent::Up, p, id, pos, ui);
  // A control that is both click and drag target stays clickable, so it gets a Click even after a
  // drag if released over itself.
  if (allowClick && p.clickable && p.clickTarget && ui.alive(p.clickTarget) &&
      handlerFor(ui.hitTest(pos), UiEvent::Click, ui) == p.clickTarget)
    send(p.clickTarget, UiEvent::Click, p, id, pos, ui);
  // The flags are cleared after this send, so EndDrag still reports dragging as true.
  if (p.dragging) send(p.dragTarget, UiEvent::EndDrag, p, id, pos, ui);
  p.pressed = p.dragging = p.clickable = false;
  p.downTarget = p.clickTarget = p.dragTarget = p.hit = 0;
}

void PointerRouter::handle(const UiPointerInput& in, UiTargets& ui) {
  Pointer& p = pointers_[in.id];
  Vec2 pos = in.position;
  switch (in.kind) {
    case UiPointerInput::Kind::Down: {
      if (p.pressed) release(p, in.id, p.lastPos, ui, false);  // a lost up: close the old press
      UiTarget hit = ui.hitTest(pos);
      // Set before any event of this press, so Enter, Exit and Down carry a zero delta.
      p.lastPos = pos;
      hover(p, in.id, pos, hit, ui);
      p.pressed = true;
      p.dragging = false;
      p.clickable = true;
      p.pressPos = pos;
      p.hit = hit;
      p.downTarget = handlerFor(hit, UiEvent::Down, ui);
      p.clickTarget = handlerFor(hit, UiEvent::Click, ui);
      p.dragTarget = dragHandlerFor(hit, ui);
      send(p.downTarget, UiEvent::Down, p, in.id, pos, ui);
      break;
    }
    case UiPointerInput::Kind::Move: {
      hover(p, in.id, pos, ui.hitTest(pos), ui);
      if (p.pressed && p.dragTarget && ui.alive(p.dragTarget)) {
        float own = ui.dragThresholdOf(p.dragTarget);
        float threshold = own >= 0 ? own : dragThreshold;
        // With the default 10, a move of (6, 8) from the press point has length 10 and begins the
        // drag.
        if (!p.dragging && (pos - p.pressPos).length() >= threshold) {
          p.dragging = true;
          send(p.dragTarget, UiEvent::BeginDrag, p, in.id, pos, ui);
          if (p.downTarget && p.downTarget != p.dragTarget) {
            send(p.downTarget, UiEvent::Up, p, in.id, pos, ui);
            // Cleared so that release() does not send a second Up.
            p.downTarget = 0;
          }
          if (p.clickTarget != p.dragTarget) p.clickable = false;
        }
        // The move that crosses the threshold sends BeginDrag and then Drag, both with that move's
        // delta, not the distance from the press point.
        if (p.dragging) send(p.dragTarget, UiEvent::Drag, p, in.id, pos, ui);
      }
      p.lastPos = pos;
      break;
    }
    case UiPointerInput::Kind::Up: {
      if (p.pressed) {
        if (pos != p.lastPos) {
          // The release point counts as the last drag position.
          if (p.dragging) send(p.dragTarget, UiEvent::Drag, p, in.id, pos, ui);
        }
        release(p, in.id, pos, ui, true);
      }
      p.lastPos = pos;
      if (in.id != 0) {
        hover(p, in.id, pos, 0, ui);
        // Erased last, because hover() still needs the record to send the Exits.
        pointers_.erase(in.id);
      } else {
        hover(p, in.id, pos, ui.hitTest(pos), ui);
      }
      break;
    }
  }
}

bool PointerRouter::pressedOnUi(int id) const {
  auto it = pointers_.find(id);
  // hit is the raw raycast target, so a press on a panel without handlers counts too.
  return it != pointers_.end() && it->second.pressed && it->second.hit != 0;
}

bool PointerRouter::isPressed(int id) const {
  auto it = pointers_.find(id);
  return it != pointers_.end() && it->second.pressed;
}

bool PointerRouter::isDragging(int id) const {
  auto it = pointers_.find(id);
  return it != pointers_.end() && it->second.dragging;
}

}  // namespace pf
