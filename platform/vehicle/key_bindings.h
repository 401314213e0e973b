// The player's driving keys: two keys per action, remappable from the options and stored as the
// "KeyBindings" preference, a JSON object of action name to a list of key names, e.g.
//   {"forward": ["Up", "W"], "handbrake": ["Space"], "camera": ["C"]}
// An entry that is missing takes the default. An entry that is bad (not a list of one or two key
// names, a key the menus need — Return — or a key another action already has) takes the default
// too, with a log line naming it. Escape always pauses, whatever the pause binding adds.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/input.h"

namespace pf {

// The first eight drive and pause; the rest press an on-screen button of the level (ActionKey).
enum class DriveAction {
  Forward,
  Back,
  Left,
  Right,
  Handbrake,
  Gear,
  Camera,
  Pause,
  Switch,
  ForksUp,
  ForksDown,
  Lift,
  Reset,
  Count
};
const char* driveActionName(DriveAction a);

struct KeyBindings {
  using Keys = std::array<Key, 2>;  // Unknown for no second key
  std::array<Keys, size_t(DriveAction::Count)> keys{};

  static KeyBindings defaults();
  // The bindings in use (the defaults until loaded or set).
  static KeyBindings& current();
  // Reads a stored value; each bad entry falls back to its default and adds a line to `problems`.
  static KeyBindings parse(const std::string& json, std::vector<std::string>* problems = nullptr);
  std::string toJson() const;

  const Keys& of(DriveAction a) const { return keys[size_t(a)]; }
  bool held(const Input& in, DriveAction a) const;
  bool pressed(const Input& in, DriveAction a) const;
};

// The keys' name for the player: "E", "PageUp / PageDown"... ("-" for none).
std::string keysLabel(DriveAction a);

// An on-screen button of a level with a key of its own: while the button's panel owns the keys,
// the action's key presses the first showing control of `controls` (this object when empty) as
// a finger would, held for as long as the key is: the press, the release and the click go
// through the UI as a touch's do, so a run recording keeps a keyed press like a touched one.
class ActionKey : public Behaviour {
 public:
  std::string action;  // a DriveAction's name: "switch", "forksUp", "forksDown", "lift", "reset"
  std::vector<Ref<SceneObject>> controls;
  void onFrame() override;
  void onDisable() override;
  static void describe(ClassBuilder<ActionKey>& c);

 private:
  Ref<SceneObject> held_;  // the control the key holds down now
};

// Loads "KeyBindings" from the preferences into current(), logging a warning for each bad entry.
void loadKeyBindings();
// Stores bindings as "KeyBindings" and makes them current.
void saveKeyBindings(const KeyBindings& b);

}  // namespace pf
