// A label that names the keys bound now. Its `format` is the label's words with the actions in
// braces, filled from the player's key bindings each time the label shows (and whenever they
// change while it shows):
//   {forward} {back} {left} {right} {handbrake} {gear} {camera} {switch} {forksUp} {forksDown}
//   {lift} {reset}: that action's keys, "E" or "Up / W";
//   {pause}: Escape and whatever else pauses;
//   {drive}: the four driving directions by set, "Arrow keys or W A S D"; {drive1}: the first set.
// A text that would run out of its box is drawn smaller (down to two thirds of its size).
#pragma once

#include <string>

#include "platform/engine/object.h"

class KeysText : public pf::Behaviour {
 public:
  std::string format;

  // The format with every placeholder filled from the bindings in use; an unknown one stays as
  // written.
  static std::string fill(const std::string& format);

  void onEnable() override { refresh(); }
  void onFrame() override { refresh(); }
  static void describe(pf::ClassBuilder<KeysText>& c);

 private:
  void refresh();
  float authoredSize_ = 0;
  float fittedWidth_ = -1;  // the box width the size was chosen for
};
