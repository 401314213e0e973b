/*
 * Keeps the keys for each driving action, reads and writes them as JSON in the preferences, and
 * lets a key work an on-screen control. One shared set, KeyBindings::current(), is replaced by
 * loading or saving and read by the rest. Parsing never fails outright: it starts from the
 * defaults, takes what it can and reports the rest. ActionKey turns a bound key into the press,
 * release and click a finger would give, through the UI system, remembering the control it holds
 * down between frames.
 */
#include "platform/vehicle/key_bindings.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"
#include "platform/store/file_read.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui_system.h"

namespace pf {

namespace {
// Indexed by DriveAction, so the order must match the enum; the assertion below checks only the
// number of names. The same names are the JSON keys and the values of ActionKey's action field, so
// renaming one orphans saved bindings.
const char* kNames[] = {"forward", "back",   "left",    "right",     "handbrake", "gear", "camera",
                        "pause",   "switch", "forksUp", "forksDown", "lift",      "reset"};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == size_t(DriveAction::Count));
constexpr const char* kPrefKey = "KeyBindings";
}  // namespace

const char* driveActionName(DriveAction a) {
  return size_t(a) < size_t(DriveAction::Count) ? kNames[size_t(a)] : "?";
}

KeyBindings KeyBindings::defaults() {
  KeyBindings b;
  // One row per action in DriveAction order, with two slots each; Key::Unknown marks an empty
  // slot.
  b.keys = {{{Key::Up, Key::W},
             {Key::Down, Key::S},
             {Key::Left, Key::A},
             {Key::Right, Key::D},
             {Key::Space, Key::Unknown},
             {Key::R, Key::Unknown},
             {Key::C, Key::Unknown},
             {Key::Escape, Key::Unknown},
             {Key::E, Key::Unknown},
             {Key::PageUp, Key::Unknown},
             {Key::PageDown, Key::Unknown},
             {Key::L, Key::Unknown},
             {Key::Backspace, Key::Unknown}}};
  return b;
}

KeyBindings& KeyBindings::current() {
  static KeyBindings b = defaults();
  return b;
}

KeyBindings KeyBindings::parse(const std::string& text, std::vector<std::string>* problems) {
  KeyBindings b = defaults();
  auto problem = [&](const std::string& p) {
    if (problems) problems->push_back(p);
  };
  // Nothing saved yet is normal, so it gives the defaults without a problem.
  if (text.empty()) return b;
  nlohmann::json j;
  std::string error;
  if (!pf::parseJsonText(text, j, error) || !j.is_object()) {
    problem("KeyBindings is not a JSON object" + (error.empty() ? "" : " (" + error + ")") +
            "; using the default keys");
    return b;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool known = false;
    for (const char* n : kNames) known = known || it.key() == n;
    if (!known) problem("KeyBindings: unknown action \"" + it.key() + "\" ignored");
  }
  // Actions are taken in order; a key already given to an earlier action is refused for a later
  // one (that action keeps its default, unless the default is taken too: then it has none).
  std::vector<Key> used;
  auto taken = [&](Key k) { return std::find(used.begin(), used.end(), k) != used.end(); };
  for (size_t a = 0; a < size_t(DriveAction::Count); ++a) {
    const char* name = kNames[a];
    Keys wanted = b.keys[a];
    // Example: {"left": ["W"]} is refused, because forward comes first and holds W by default;
    // left then keeps Left and A.
    if (j.contains(name)) {
      const nlohmann::json& v = j[name];
      std::string why;
      Keys parsed{Key::Unknown, Key::Unknown};
      if (!v.is_array() || v.empty() || v.size() > 2) why = "is not a list of one or two keys";
      // Stops at the first bad key, and the whole list is then refused, so an action never ends up
      // with half of what was asked.
      for (size_t i = 0; why.empty() && i < v.size(); ++i) {
        Key k = v[i].is_string() ? keyFromName(v[i].get<std::string>()) : Key::Unknown;
        if (k == Key::Unknown)
          why = "names an unknown key";
        else if (k == Key::Return || (k == Key::Escape && DriveAction(a) != DriveAction::Pause))
          why = "uses a key the menus need";
        else if (taken(k) || (i == 1 && parsed[0] == k))
          why = std::string("uses ") + keyName(k) + ", which another action has";
        parsed[i] = k;
      }
      if (why.empty())
        wanted = parsed;
      else
        problem(std::string("KeyBindings: \"") + name + "\" " + why +
                "; using the default keys for it");
    }
    // Defaults can clash too: with {"forward": ["S"]}, back loses S and keeps only Down. The first
    // slot may be emptied while the second stays set, so readers must skip Unknown in either
    // place.
    for (Key& k : wanted)
      if (k != Key::Unknown && taken(k)) k = Key::Unknown;
    for (Key k : wanted)
      if (k != Key::Unknown) used.push_back(k);
    b.keys[a] = wanted;
  }
  return b;
}

std::string KeyBindings::toJson() const {
  nlohmann::json j = nlohmann::json::object();
  for (size_t a = 0; a < size_t(DriveAction::Count); ++a) {
    nlohmann::json list = nlohmann::json::array();
    for (Key k : keys[a])
      if (k != Key::Unknown) list.push_back(keyName(k));
    j[kNames[a]] = list;
  }
  return j.dump();
}

bool KeyBindings::held(const Input& in, DriveAction a) const {
  for (Key k : of(a))
    if (k != Key::Unknown && in.key(k)) return true;
  return false;
}

// Either key counts, so pressing the second while the first is still down is a new press.
// ActionKey guards against that by checking what it already holds.
bool KeyBindings::pressed(const Input& in, DriveAction a) const {
  for (Key k : of(a))
    if (k != Key::Unknown && in.keyDown(k)) return true;
  return false;
}

void loadKeyBindings() {
  std::vector<std::string> problems;
  KeyBindings::current() = KeyBindings::parse(Prefs::getString(kPrefKey, ""), &problems);
  for (auto& p : problems) Log::warning(p);
}

void saveKeyBindings(const KeyBindings& b) {
  // The running game uses the new keys at once, without reading them back from the preferences.
  KeyBindings::current() = b;
  Prefs::setString(kPrefKey, b.toJson());
}

std::string keysLabel(DriveAction a) {
  std::string out;
  for (Key k : KeyBindings::current().of(a))
    if (k != Key::Unknown) out += (out.empty() ? "" : " / ") + std::string(keyName(k));
  return out.empty() ? "-" : out;
}

// ---- ActionKey
void ActionKey::onFrame() {
  Engine& e = Engine::current();
  Input& in = e.input();
  auto* ui = e.system<UiSystem>();
  // Count stands for "no such action": a name that matches nothing leaves it and the frame is
  // skipped.
  DriveAction a = DriveAction::Count;
  for (size_t i = 0; i < size_t(DriveAction::Count); ++i)
    if (action == kNames[i]) a = DriveAction(i);
  if (!ui || a == DriveAction::Count) return;
  const KeyBindings& keys = KeyBindings::current();
  SceneObject* held = held_.get();
  if (held && !keys.held(in, a)) {  // let go: the release, then the click a lifted finger gives
    // Cleared before the events go out. If the release or click disables this object, onDisable
    // then finds nothing held and sends no second release.
    held_.reset();
    if (held->activeInHierarchy()) {
      ui->deliverByKey(e, held->path(), UiEvent::Up);
      ui->deliverByKey(e, held->path(), UiEvent::Click);
    }
    return;
  }
  // The level's own keys: not while the pause panel, a prompt or an ad is over the level (a
  // canvas of the level's buttons drawn over the pause panel does not make them the level's).
  if (held || !keys.pressed(in, a) || !in.keysReach(&object()) || !in.keysReach(nullptr)) return;
  // With no controls listed the key works the object this sits on; otherwise it works the first
  // active one, so one key can serve buttons that take turns being shown.
  SceneObject* target = controls.empty() ? &object() : firstActive(controls);
  if (!target || !target->activeInHierarchy()) return;
  // Consumes whichever of the action's keys went down, so the same press does not also act
  // elsewhere.
  for (Key k : keys.of(a))
    if (k != Key::Unknown && in.keyDown(k)) in.consumePress(k);
  // A control that takes a press is held until the key is let go and gets its click then. One that
  // takes only clicks, such as a toggle, is clicked at once and nothing is held.
  if (ui->deliverByKey(e, target->path(), UiEvent::Down))
    held_ = target;
  else if (ui->deliverByKey(e, target->path(), UiEvent::Click))
    held_.reset();
}

// Releases a held control so it does not stay pressed, but sends no click: being switched off is
// not the player letting go.
void ActionKey::onDisable() {
  if (SceneObject* held = held_.get(); held && held->activeInHierarchy())
    if (auto* ui = Engine::current().system<UiSystem>())
      ui->deliverByKey(Engine::current(), held->path(), UiEvent::Up);
  held_.reset();
}

void ActionKey::describe(ClassBuilder<ActionKey>& c) {
  c.field("action", &ActionKey::action);
  c.field("controls", &ActionKey::controls);
}
PF_REGISTER(ActionKey)

}  // namespace pf
