#include "platform/engine/input.h"

#include <cstring>

namespace pf {

namespace {
// clang-format off
const char* const kNames[] = {
    "Unknown", "Return", "Escape", "Space", "Backspace", "Tab",        "Left",     "Right",    "Up",
    "Down",    "A",      "B",      "C",     "D",         "E",          "F",        "G",        "H",
    "I",       "J",      "K",      "L",     "M",         "N",          "O",        "P",        "Q",
    "R",       "S",      "T",      "U",     "V",         "W",          "X",        "Y",        "Z",
    "0",       "1",      "2",      "3",     "4",         "5",          "6",        "7",        "8",
    "9",       "F1",     "F2",     "F3",    "F4",        "F5",         "F6",       "F7",       "F8",
    "F9",      "F10",    "F11",    "F12",   "LeftShift", "RightShift", "LeftCtrl", "RightCtrl",
    "PageUp",  "PageDown",
    "PadA",    "PadB",   "PadX",   "PadY",  "PadBack",   "PadStart",   "PadLeftShoulder",
    "PadRightShoulder",  "PadUp",  "PadDown", "PadLeft", "PadRight"};
// clang-format on
static_assert(sizeof(kNames) / sizeof(kNames[0]) == size_t(Key::Count));
}  // namespace

const char* keyName(Key k) { return k < Key::Count ? kNames[size_t(k)] : "Unknown"; }

Key keyFromName(std::string_view name) {
  for (size_t i = 1; i < size_t(Key::Count); ++i)
    if (name == kNames[i]) return Key(i);
  if (name == "Enter") return Key::Return;
  if (name == "Esc") return Key::Escape;
  return Key::Unknown;
}

void Input::takeQueued(std::vector<QueuedKey>& keys, std::vector<PointerEvent>& pointers) {
  for (auto& e : queuedKeys_) keys.push_back({e.k, e.down});
  queuedKeys_.clear();
  pointers.insert(pointers.end(), queuedPointers_.begin(), queuedPointers_.end());
  queuedPointers_.clear();
  // Typed text is dropped, not handed over.
  queuedText_.clear();
}

void Input::mirrorPress(Key pad, Key as) {
  size_t i = size_t(pad), j = size_t(as);
  if (!down_[i] || mirror_[i] != Key::Unknown || held_[j]) return;
  down_[j] = true;
  if (up_[i]) {  // a tap within one frame
    up_[j] = true;
    return;
  }
  mirror_[i] = as;
  held_[j] = true;
}

void Input::applyNow(Key k, bool down) {
  KeyEvent e{k, down};
  if (keyTap) keyTap(e.k, e.down);
  size_t i = size_t(e.k);
  if (e.down) {
    if (!held_[i]) {
      down_[i] = true;
      shiftedDown_[i] = held_[size_t(Key::LeftShift)] || held_[size_t(Key::RightShift)];
    }
    keyboardMode_ = true;
    held_[i] = true;
  } else {
    if (held_[i]) up_[i] = !swallowUp_[i];
    held_[i] = false;
    swallowUp_[i] = false;
    if (Key as = mirror_[i]; as != Key::Unknown) {
      size_t j = size_t(as);
      if (held_[j]) up_[j] = !swallowUp_[j];
      held_[j] = false;
      swallowUp_[j] = false;
      mirror_[i] = Key::Unknown;
    }
  }
}

void Input::beginFrame() {
  down_.fill(false);
  up_.fill(false);
  for (auto& e : queuedKeys_) applyNow(e.k, e.down);
  queuedKeys_.clear();
  text_.swap(queuedText_);
  queuedText_.clear();
  pointers_.swap(queuedPointers_);
  queuedPointers_.clear();
  // Moving the mouse (or a finger) hides the focus ring until the next key; a motion report that
  // does not move (the window gaining focus) leaves it.
  for (auto& p : pointers_) {
    if (p.kind != PointerKind::Move || p.position.x != pointerPos_.x ||
        p.position.y != pointerPos_.y)
      keyboardMode_ = false;
    pointerPos_ = p.position;
  }
  focusLost_ = queuedFocusLost_;
  queuedFocusLost_ = false;
}

}  // namespace pf
