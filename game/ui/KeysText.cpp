/*
 * Writes key names into a label and shrinks the font when the words outgrow the box. refresh() has
 * fill() expand the format, which asks placeholder() for each braced name, and it touches the
 * label only when the words or the box width have changed.
 */
#include "game/ui/KeysText.h"

#include <algorithm>

#include "platform/engine/registry_fields.h"
#include "platform/ui/controls.h"
#include "platform/vehicle/key_bindings.h"

using pf::DriveAction;
using pf::Key;

namespace {

// One set of the four directions: "Arrow keys" for the arrows, else their names in a row, in the
// order of the keys of a hand on them (W A S D).
std::string driveSet(size_t slot) {
  const auto& b = pf::KeyBindings::current();
  const DriveAction dirs[] = {DriveAction::Forward, DriveAction::Left, DriveAction::Back,
                              DriveAction::Right};
  const Key arrows[] = {Key::Up, Key::Left, Key::Down, Key::Right};
  bool isArrows = true, any = false;
  std::string names;
  for (size_t i = 0; i < 4; ++i) {
    Key k = b.of(dirs[i])[slot];
    // An unbound direction also breaks the arrow pattern, so the result then names just the keys
    // that are bound.
    isArrows = isArrows && k == arrows[i];
    if (k == Key::Unknown) continue;
    any = true;
    names += (names.empty() ? "" : " ") + std::string(pf::keyName(k));
  }
  if (!any) return "";
  return isArrows ? "Arrow keys" : names;
}

// known tells a real placeholder that yields no text, such as drive with nothing bound, from an
// unknown name, which fill() copies back with its braces.
std::string placeholder(const std::string& name, bool& known) {
  known = true;
  if (name == "drive" || name == "drive1") {
    std::string first = driveSet(0), second = name == "drive" ? driveSet(1) : "";
    // With only the second set bound it moves to the front, so no stray " or " appears.
    if (first.empty()) std::swap(first, second);
    return second.empty() ? first : first + " or " + second;
  }
  for (size_t a = 0; a < size_t(DriveAction::Count); ++a) {
    if (name != pf::driveActionName(DriveAction(a))) continue;
    if (DriveAction(a) != DriveAction::Pause) return pf::keysLabel(DriveAction(a));
    // Escape pauses whatever else is bound to it.
    std::string out = "Escape";
    for (Key k : pf::KeyBindings::current().of(DriveAction::Pause))
      if (k != Key::Unknown && k != Key::Escape) out += " / " + std::string(pf::keyName(k));
    return out;
  }
  known = false;
  return "";
}

}  // namespace

std::string KeysText::fill(const std::string& format) {
  std::string out;
  for (size_t i = 0; i < format.size();) {
    size_t open = format.find('{', i);
    // Without an opening brace close becomes npos too, so the test below covers both a missing and
    // an unclosed brace, and the rest is copied as it stands.
    size_t close = open == std::string::npos ? open : format.find('}', open);
    if (close == std::string::npos) {
      out += format.substr(i);
      break;
    }
    out += format.substr(i, open - i);
    bool known = false;
    // In "Use {lift}!" open is 4 and close is 9, so the name is the 4 characters from index 5 and
    // the scan goes on at 10.
    std::string keys = placeholder(format.substr(open + 1, close - open - 1), known);
    out += known ? keys : format.substr(open, close - open + 1);
    i = close + 1;
  }
  return out;
}

void KeysText::refresh() {
  auto* label = get<pf::Text>();
  if (!label || format.empty()) return;
  std::string words = fill(format);
  auto* rt = get<pf::RectTransform>();
  float width = rt ? rt->computeRect().size().x : 0;
  if (words == label->text && width == fittedWidth_) return;
  // Taken once, before any shrinking; a later reading could mistake a reduced size for the
  // authored one.
  if (authoredSize_ <= 0) authoredSize_ = label->fontSize;
  label->setText(words);
  // Back to full size before measuring, so the result does not depend on the last fit and the text
  // can grow again.
  label->fontSize = authoredSize_;
  fittedWidth_ = width;
  if (width <= 0) return;
  // At size 30 in a box 200 wide, a need of 250 gives 22.8; a need of 400 would give 14.25 and is
  // held at 20.
  float need = label->preferredSize().x;
  // A little under the exact ratio: glyph sizes do not scale quite evenly.
  if (need > width)
    label->fontSize = std::max(authoredSize_ * 2 / 3, authoredSize_ * 0.95f * width / need);
}

void KeysText::describe(pf::ClassBuilder<KeysText>& c) { c.field("format", &KeysText::format); }
PF_REGISTER(KeysText)
