/*
 * Checks a JSON script and runs it against the engine, one fixed-length frame at a time. Two
 * tables drive it: one for the script's top-level keys, one for the verbs an event may carry,
 * where each row pairs a check with an action. Validation walks both tables before anything runs,
 * so the actions read their values without testing types again. runScript then sorts the events by
 * time, applies those that are due before each step, and reads the new log lines after it. The
 * first error ends the run and is kept in the RunResult, which printSummary and exitStatus report.
 */
#include "app/runner.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/engine/events.h"
#include "platform/misc/log.h"
#include "platform/misc/random.h"
#include "platform/store/file_read.h"
#include "platform/store/prefs.h"
#include "game/play/GameManager.h"
#include "game/play/InstantReplay.h"
#include "game/vehicles/Autopilot.h"

namespace pc {

using nlohmann::json;

// Sections: value checks | the verb table | the script's own keys | running

namespace {

// At the default frame time of 1/60 s this is 10 seconds of run time.
constexpr uint64_t kDefaultFrames = 600;
constexpr double kDefaultSceneWait = 30;  // seconds a "waitScene" holds the script at most
constexpr uint64_t kMaxFrames = 10'000'000;  // about 46 hours of game time at 1/60
constexpr double kMinDt = 1e-4;
// The slack lets a rounded-up decimal through: 0.3333333334 is just above 1/3 but still passes.
constexpr double kMaxDt = 1.0 / 3.0 + 1e-9;  // the engine clamps longer frames to 1/3 s anyway

// --------------------------------------------------------------------------------------------
// Value checks: each returns "" or what was wrong, phrased to follow a key name.

// A value as the error shows it: short, so a huge string does not flood the log.
std::string shown(const json& v) {
  // The limit applies to the JSON text, quotes included: 41 characters become 37 plus three dots,
  // which makes 40.
  std::string s = v.dump();
  return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

std::string wantString(const json& v) {
  return v.is_string() ? "" : "must be a string, got " + shown(v);
}

std::string wantBool(const json& v) {
  return v.is_boolean() ? "" : "must be true or false, got " + shown(v);
}

std::string wantNumber(const json& v, double lo, double hi) {
  // Both bounds are allowed values. The isfinite test is needed because NaN compares false with
  // either bound and would otherwise pass.
  if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo ||
      v.get<double>() > hi) {
    std::ostringstream m;
    m << "must be a number from " << lo << " to " << hi << ", got " << shown(v);
    return m.str();
  }
  return "";
}

// Unsigned values are compared as unsigned. Read as int64_t, 18446744073709551615 would turn into
// -1 and pass a range that includes -1.
std::string wantInt(const json& v, int64_t lo, int64_t hi) {
  bool ok = false;
  if (v.is_number_unsigned()) {  // the parser keeps every non-negative whole number unsigned
    uint64_t u = v.get<uint64_t>();
    // The sign tests come first because casting a negative bound to uint64_t would give a huge
    // number and spoil the comparison.
    ok = hi >= 0 && u <= uint64_t(hi) && (lo <= 0 || u >= uint64_t(lo));
  } else if (v.is_number_integer()) {
    int64_t i = v.get<int64_t>();
    ok = i >= lo && i <= hi;
  }
  return ok ? ""
            : "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                  ", got " + shown(v);
}

std::string wantOneOf(const json& v, std::initializer_list<const char*> names) {
  // A value that is not a string skips the search and gets the same message, which lists the
  // accepted names.
  if (v.is_string())
    for (const char* n : names)
      if (v.get<std::string>() == n) return "";
  std::string m = "must be one of";
  for (const char* n : names) m += std::string(" \"") + n + "\"";
  return m + ", got " + shown(v);
}

// --------------------------------------------------------------------------------------------
// The verb table. An event is {"at": seconds, <verb>: value, <the verb's own keys>...}; an event
// may carry several verbs, which run in table order. `check` sees the whole event and names the key
// it refuses; `apply` runs the checked event and returns "" or a script error.

using Check = std::string (*)(const json& e, std::string& key);
using Apply = std::string (*)(pf::Engine& engine, const RunHooks& hooks, const json& e);

// One row of the table. Validation calls check only when the event contains name, so both
// functions may read e[name] without looking for it first.
struct Verb {
  const char* name;
  std::vector<const char*> ownKeys;  // keys that only make sense beside this verb
  Check check;
  Apply apply;
};

// Runs each (key, check) pair present in the event; the first failure names its key.
std::string checkKeys(
    const json& e, std::string& key,
    std::initializer_list<std::pair<const char*, std::string (*)(const json&)>> rows) {
  // An absent key is no error here, so the actions need a default for each optional key. The key
  // argument is written only on failure.
  for (auto& [k, fn] : rows)
    if (e.contains(k))
      if (std::string err = fn(e[k]); !err.empty()) {
        key = k;
        return err;
      }
  return "";
}

// The last branch needs no test of its own: the check for "axis" has already refused names other
// than these four.
pf::Axis axisFromName(const std::string& a) {
  return a == "Steer"      ? pf::Axis::Steer
         : a == "Throttle" ? pf::Axis::Throttle
         : a == "Brake"    ? pf::Axis::Brake
                           : pf::Axis::Tilt;
}

// The behaviour a scripted call reaches: the first (or the named class's) with the operation.
const pf::OpInfo* findOp(pf::SceneObject& target, const pf::BoundCall& call) {
  // With a class name given, behaviours of other classes are passed over even if they have the
  // operation. Without one, the first behaviour in the object's order that has it wins.
  for (auto& b : target.behaviours()) {
    if (b->removed()) continue;
    const pf::ClassInfo& ci = b->classInfo();
    if (!call.className.empty() && ci.name != call.className) continue;
    if (const pf::OpInfo* o = ci.op(call.op)) return o;
  }
  return nullptr;
}

const char* kindName(pf::Arg::Kind k) {
  switch (k) {
    case pf::Arg::Kind::None:
      return "no argument";
    case pf::Arg::Kind::Int:
      return "a whole number";
    case pf::Arg::Kind::Float:
      return "a number";
    case pf::Arg::Kind::Bool:
      return "true or false";
    case pf::Arg::Kind::String:
      return "a string";
    default:
      return "an argument scripts cannot give";
  }
}

// Row order is part of the behaviour: an event with both "prefs" and "call" stores the preferences
// before the call is made, whatever order the file has them in.
const Verb kVerbs[] = {
    {"key",
     {"down"},
     [](const json& e, std::string& key) {
       if (std::string err = checkKeys(e, key, {{"key", wantString}, {"down", wantBool}});
           !err.empty())
         return err;
       // checkKeys leaves key untouched on success, so it is set here for the error about an
       // unknown name.
       key = "key";
       return pf::keyFromName(e["key"].get<std::string>()) == pf::Key::Unknown
                  ? "unknown key name " + shown(e["key"])
                  : std::string();
     },
     [](pf::Engine& engine, const RunHooks&, const json& e) {
       // Without "down" the event is a press; the release needs an event of its own with "down":
       // false.
       engine.input().queueKey(pf::keyFromName(e["key"].get<std::string>()), e.value("down", true));
       return std::string();
     }},
    {"text",
     {},
     [](const json& e, std::string& key) {
       return checkKeys(e, key, {{"text", wantString}});
     },
     [](pf::Engine& engine, const RunHooks&, const json& e) {
       engine.input().queueText(e["text"].get<std::string>());
       return std::string();
     }},
    {"timeScale",
     {},
     [](const json& e, std::string& key) {
       return checkKeys(e, key,
                        {{"timeScale", [](const json& v) { return wantNumber(v, 0, 100); }}});
     },
     [](pf::Engine& engine, const RunHooks&, const json& e) {
       // This does not change the script's own clock: runScript adds the same dt per frame
       // whatever the scale is, so later events keep their frame.
       engine.setTimeScale(e["timeScale"].get<float>());
       return std::string();
     }},
    {"click",
     {},
     [](const json& e, std::string& key) {
       return checkKeys(e, key, {{"click", wantString}});
     },
     [](pf::Engine& engine, const RunHooks&, const json& e) {
       std::string path = e["click"].get<std::string>();
       return engine.scriptClick(path) ? std::string()
                                       : "click on '" + path + "' found no clickable control";
     }},
    {"pointer",
     {"x", "y", "id"},
     [](const json& e, std::string& key) {
       return checkKeys(e, key,
                        {{"pointer",
                          [](const json& v) {
                            return wantOneOf(v, {"down", "up", "move"});
                          }},
                         {"x", [](const json& v) { return wantNumber(v, -1e5, 1e5); }},
                         {"y", [](const json& v) { return wantNumber(v, -1e5, 1e5); }},
                         {"id", [](const json& v) { return wantInt(v, 0, 15); }}});
     },
     [](pf::Engine& engine, const RunHooks&, const json& e) {
       std::string k = e["pointer"].get<std::string>();
       pf::PointerEvent p;
       p.kind = k == "down" ? pf::PointerKind::Down
                : k == "up" ? pf::PointerKind::Up
                            : pf::PointerKind::Move;
       // Missing values become 0, so an "up" without coordinates is queued at (0, 0) and not where
       // the pointer was last. The default id 0 is also the one the mouse uses in main.cpp.
       p.position = {e.value("x", 0.0f), e.value("y", 0.0f)};
       p.id = e.value("id", 0);
       engine.input().queuePointer(p);
       return std::string();
     }},
    {"axis",
     {"value"},
     [](const json& e, std::string& key) {
       return checkKeys(e, key,
                        {{"axis",
                          [](const json& v) {
                            return wantOneOf(v, {"Steer", "Throttle", "Brake", "Tilt"});
                          }},
                         {"value", [](const json& v) { return wantNumber(v, -1, 1); }}});
     },
     [](pf::Engine& engine, const RunHooks&, const json& e) {
       // An "axis" without "value" sets that axis to 0, a short way to let go of it.
       engine.input().setAxis(axisFromName(e["axis"].get<std::string>()), e.value("value", 0.0f));
       return std::string();
     }},
    {"prefs",
     {},
     [](const json& e, std::string& key) {
       key = "prefs";
       const json& p = e["prefs"];
       if (!p.is_object()) return "must be an object of names to values, got " + shown(p);
       for (auto& [k, v] : p.items()) {
         // Set before each test, so that an error names the one preference at fault, as in
         // "prefs/Level".
         key = "prefs/" + k;
         if (k.empty()) return std::string("a preference needs a name");
         // Whole numbers must be tested first, since is_number is true for them too. They have to
         // fit an int because that is how they are stored.
         if (v.is_number_integer()) {
           if (std::string err =
                   wantInt(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
               !err.empty())
             return err;
         } else if (v.is_number()) {
           if (std::string err = wantNumber(v, -3.4e38, 3.4e38); !err.empty()) return err;
         } else if (!v.is_string()) {
           return "must be a number or a string, got " + shown(v);
         }
       }
       return std::string();
     },
     [](pf::Engine&, const RunHooks&, const json& e) {
       for (auto& [k, v] : e["prefs"].items()) {
         // The way the number is written picks the stored type: 3 is kept as an int, 3.0 as a
         // float.
         if (v.is_number_integer())
           pf::Prefs::setInt(k, v.get<int>());
         else if (v.is_number())
           pf::Prefs::setFloat(k, v.get<float>());
         else
           pf::Prefs::setString(k, v.get<std::string>());
       }
       return std::string();
     }},
    {"call",
     {},
     [](const json& e, std::string& key) {
       key = "call";
       const json& c = e["call"];
       if (!c.is_object())
         return "must be an object {\"target\": path, \"op\": name}, got " + shown(c);
       for (auto& [k, v] : c.items()) {
         key = "call/" + k;
         if (k == "target" || k == "op" || k == "class") {
           if (std::string err = wantString(v); !err.empty()) return err;
         } else if (k == "arg") {
           if (!v.is_boolean() && !v.is_string() && !wantNumber(v, -3.4e38, 3.4e38).empty())
             return "must be true, false, a number or a string, got " + shown(v);
           // A whole number is passed on as an int even if the operation wants a float, so
           // 3000000000 is refused here while 3000000000.0 passes.
           if (v.is_number_integer() &&
               !wantInt(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())
                    .empty())
             return wantInt(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
         } else {
           return std::string("is not a key of a call (target, op, class, arg)");
         }
       }
       // The loop above sees only keys that are present, so the two required ones are looked for
       // separately.
       for (const char* need : {"target", "op"})
         if (!c.contains(need)) {
           key = std::string("call/") + need;
           return std::string("is missing");
         }
       return std::string();
     },
     [](pf::Engine& engine, const RunHooks&, const json& e) {
       const json& c = e["call"];
       pf::BoundCall call;
       std::string target = c["target"].get<std::string>();
       // The target is looked up when the event runs, not during validation, because it depends on
       // the scene that is open at that moment.
       call.target = engine.find(target);
       if (!call.target) return "call target '" + target + "' not found";
       call.op = c["op"].get<std::string>();
       call.className = c.value("class", "");
       if (c.contains("arg")) {
         const json& a = c["arg"];
         if (a.is_boolean())
           call.arg = pf::Arg::ofBool(a.get<bool>());
         else if (a.is_number_integer())
           call.arg = pf::Arg::ofInt(a.get<int>());
         else if (a.is_number())
           call.arg = pf::Arg::ofFloat(a.get<float>());
         else
           call.arg = pf::Arg::ofString(a.get<std::string>());
       }
       // A SetActive without a class goes straight to invoke: it is not looked up among the
       // behaviours and its argument kind is not compared.
       if (!(call.op == "SetActive" && call.className.empty())) {
         const pf::OpInfo* op = findOp(*call.target, call);
         if (!op)
           return "no operation '" + call.op + "'" +
                  (call.className.empty() ? "" : " of " + call.className) + " on " + target;
         // A whole number is fine where a number is wanted; other mismatches are refused.
         if (op->argKind == pf::Arg::Kind::Float && call.arg.kind == pf::Arg::Kind::Int)
           call.arg = pf::Arg::ofFloat(float(call.arg.i));
         // There is no conversion the other way: an operation that takes a whole number refuses
         // 2.0 as well as 2.5. An argument of kind None skips the comparison.
         if (call.arg.kind != pf::Arg::Kind::None && op->argKind != call.arg.kind)
           return "operation '" + call.op + "' on " + target + " takes " + kindName(op->argKind) +
                  ", got " + shown(c["arg"]);
       }
       pf::BoundEvent::invoke(call);
       return std::string();
     }},
    {"autopilot",
     {},
     [](const json& e, std::string& key) {
       return checkKeys(e, key, {{"autopilot", wantBool}});
     },
     [](pf::Engine& engine, const RunHooks&, const json& e) {
       // The autopilot of the level being played: on the level root the play controller activated.
       GameManager* gm = engine.findObjectOfType<GameManager>();
       // Each link may be missing, for instance in a menu scene; they all end in the one error
       // below.
       Autopilot* pilot = gm && gm->levelManager ? gm->levelManager->get<Autopilot>() : nullptr;
       if (!pilot) return std::string("the level being played has no autopilot");
       if (e["autopilot"].get<bool>())
         pilot->Engage();
       else
         pilot->Disengage();
       return std::string();
     }},
    {"expectLog",
     {},
     [](const json& e, std::string& key) {
       return checkKeys(e, key, {{"expectLog", wantString}});
     },
     [](pf::Engine&, const RunHooks&, const json& e) {
       std::string want = e["expectLog"].get<std::string>();
       // Tested once, at the event's time, without waiting. The event's "at" must leave the game
       // enough time to write the line.
       return pf::Log::contains(want) ? std::string()
                                      : "expected log line \"" + want + "\" has not appeared";
     }},
    {"expectScene",
     {},
     [](const json& e, std::string& key) {
       return checkKeys(e, key, {{"expectScene", wantString}});
     },
     [](pf::Engine& engine, const RunHooks&, const json& e) {
       std::string want = e["expectScene"].get<std::string>();
       return engine.scene().name() == want
                  ? std::string()
                  : "expected scene \"" + want + "\", in \"" + engine.scene().name() + "\"";
     }},
    {"waitScene",
     {"timeout"},
     [](const json& e, std::string& key) {
       return checkKeys(e, key, {{"waitScene", wantString}, {"timeout", [](const json& v) {
                                   return wantNumber(v, 0, 600);
                                 }}});
     },
     // The waiting itself is the run loop's (the script's clock stands still until the scene is
     // in); this only finds the scene missing when the run ended while it waited.
     [](pf::Engine& engine, const RunHooks&, const json& e) {
       std::string want = e["waitScene"].get<std::string>();
       return engine.scene().name() == want
                  ? std::string()
                  : "scene \"" + want + "\" never came, in \"" + engine.scene().name() + "\"";
     }},
    {"screenshot",
     {},
     [](const json& e, std::string& key) {
       if (std::string err = checkKeys(e, key, {{"screenshot", wantString}}); !err.empty())
         return err;
       key = "screenshot";
       return e["screenshot"].get<std::string>().empty() ? std::string("needs a file name")
                                                         : std::string();
     },
     [](pf::Engine&, const RunHooks& hooks, const json& e) {
       // Validation cannot know whether the caller supplies this hook, so a script with
       // screenshots passes the checks and fails only here.
       if (!hooks.screenshot)
         return std::string("screenshots need a window (run under a display or Xvfb)");
       return hooks.screenshot(e["screenshot"].get<std::string>()) ? std::string()
                                                                   : "screenshot failed";
     }},
};

// Maps a key to the row it belongs to: both "pointer" and "id" give the pointer row. The first
// match wins, so a key may belong to only one verb.
const Verb* verbOwning(const std::string& k) {
  for (const Verb& v : kVerbs) {
    if (k == v.name) return &v;
    for (const char* o : v.ownKeys)
      if (k == o) return &v;
  }
  return nullptr;
}

// Also called for events that have not passed validation, so it must cope with a value that is no
// object or has no numeric "at". The index counts from 0 in file order.
std::string eventName(size_t i, const json& e) {
  std::string s = "event " + std::to_string(i);
  if (e.is_object() && e.contains("at") && e["at"].is_number()) {
    std::ostringstream at;
    at << e["at"].get<double>();
    s += " (at " + at.str() + " s)";
  }
  return s;
}

std::string checkEvent(size_t i, const json& e) {
  std::string where = eventName(i, e);
  if (!e.is_object()) return where + " must be an object, got " + shown(e);
  if (!e.contains("at")) return where + " needs \"at\", its time in seconds";
  if (std::string err = wantNumber(e["at"], 0, 1e9); !err.empty())
    return where + ", \"at\": " + err;
  bool any = false;
  for (auto& [k, v] : e.items()) {
    if (k == "at") continue;
    const Verb* verb = verbOwning(k);
    if (!verb) return where + ": unknown key '" + k + "'";
    // For example, {"at": 1, "down": false} is refused because "down" means nothing without "key".
    if (!e.contains(verb->name))
      return where + ", \"" + k + "\": belongs beside \"" + verb->name + "\"";
    // A verb's own key gets this far only beside its verb, so reaching this line proves that the
    // event has a verb.
    any = true;
  }
  if (!any) return where + " does nothing: it needs a verb such as \"key\" or \"click\"";
  for (const Verb& v : kVerbs)
    if (e.contains(v.name)) {
      std::string key;
      if (std::string err = v.check(e, key); !err.empty())
        return where + ", \"" + key + "\": " + err;
    }
  return "";
}

// --------------------------------------------------------------------------------------------
// The script's own keys.
struct ScriptKey {
  const char* name;
  std::string (*check)(const json& v);
};

const ScriptKey kScriptKeys[] = {
    {"frames", [](const json& v) { return wantInt(v, 1, int64_t(kMaxFrames)); }},
    {"dt",
     [](const json& v) {
       // wantNumber only decides here; its own message would show the raw limits instead of the
       // 1/3 the user can work with.
       return wantNumber(v, kMinDt, kMaxDt).empty()
                  ? std::string()
                  : "must be a frame time in seconds, more than 0 and at most 1/3, got " + shown(v);
     }},
    {"seed",
     [](const json& v) {
       // The parser stores negative numbers as signed and decimals as floats, so this one test
       // refuses both -1 and 1.0.
       return v.is_number_unsigned() ? std::string()
                                     : "must be a whole number of 0 or more, got " + shown(v);
     }},
    {"stopOnLog", wantString},
    {"scene", wantString},
    {"events",
     [](const json& v) {
       if (!v.is_array()) return "must be an array, got " + shown(v);
       for (size_t i = 0; i < v.size(); ++i)
         if (std::string err = checkEvent(i, v[i]); !err.empty()) return err;
       return std::string();
     }},
};

}  // namespace

// Unknown keys are errors, so a misspelt "event" is reported instead of being ignored. No key is
// required: an empty object is a valid script that runs on the defaults.
std::string validateScript(const json& script) {
  if (!script.is_object()) return "script must be a JSON object";
  for (auto& [k, v] : script.items()) {
    const ScriptKey* sk = nullptr;
    for (const ScriptKey& row : kScriptKeys)
      if (k == row.name) sk = &row;
    if (!sk) return "unknown script key '" + k + "'";
    if (std::string err = sk->check(v); !err.empty())
      // Event errors name their event; the others name the key.
      return k == "events" && v.is_array() ? err : "\"" + k + "\": " + err;
  }
  return "";
}

std::string parseScript(const std::string& text, json& out) {
  std::string error;
  if (!pf::parseJsonText(text, out, error)) return "script is not valid JSON: " + error;
  return validateScript(out);
}

// --------------------------------------------------------------------------------------------
// Running
namespace {
// Stops at the first verb that fails. Verbs earlier in the table have acted by then and are not
// undone.
std::string applyEvent(pf::Engine& engine, const json& e, const RunHooks& hooks) {
  for (const Verb& v : kVerbs)
    if (e.contains(v.name))
      if (std::string err = v.apply(engine, hooks, e); !err.empty())
        return "\"" + std::string(v.name) + "\": " + err;
  return "";
}
}  // namespace

RunResult runScript(pf::Engine& engine, const json& script, const RunHooks& hooks) {
  RunResult r;
  r.scene = engine.scene().name();
  // Repeated here because a caller may hand over a script that did not come through parseScript,
  // and the typed reads below rely on it.
  if (std::string err = validateScript(script); !err.empty()) {
    r.ok = false;
    r.error = err;
    return r;
  }
  double dt = script.value("dt", 1.0 / 60);
  uint64_t maxFrames = script.value("frames", kDefaultFrames);
  std::string stopOn = script.value("stopOnLog", "");
  // The caller has opened the first scene already, so this seed governs only the random numbers
  // drawn from here on.
  if (script.contains("seed")) pf::Random::seed(script["seed"].get<uint64_t>());
  // Events in time order; the index in the file stays for the messages.
  std::vector<std::pair<size_t, const json*>> events;
  // The list holds pointers into script, which must stay alive and unchanged for the whole run.
  if (script.contains("events"))
    for (size_t i = 0; i < script["events"].size(); ++i)
      events.emplace_back(i, &script["events"][i]);
  auto at = [](const std::pair<size_t, const json*>& e) { return (*e.second)["at"].get<double>(); };
  // The sort is stable, so events with the same time run in the order the file gives them.
  std::stable_sort(events.begin(), events.end(),
                   [&](const auto& a, const auto& b) { return at(a) < at(b); });
  // Starting at the current total keeps lines logged before the run, such as those from opening
  // the scene, out of the outcomes and the stop test.
  size_t next = 0, logSeen = pf::Log::total();
  bool stopSeen = false;  // the stop line appeared; stop once every event has run
  double t = 0;           // run time
  double st = 0;          // the script's clock: stands still while a "waitScene" waits
  double waited = 0;      // how long the event in front has waited for its scene
  // Reads events[next], so it must be called before next moves past the failing event.
  auto fail = [&](const std::string& when, const std::string& err) {
    r.ok = false;
    r.error = when + ": " + eventName(events[next].first, *events[next].second) + ", " + err;
  };
  bool holding = false;
  for (uint64_t f = 0; f < maxFrames; ++f) {
    holding = false;
    // Sixty additions of 1/60 may end slightly below 1; without the tolerance an event at 1 s
    // could slip by a frame. Events at 0 run before the first step.
    while (next < events.size() && at(events[next]) <= st + 1e-9) {
      const json& ev = *events[next].second;
      // The event stays at the front while it waits, holding back its own other verbs and the
      // events behind it.
      if (ev.contains("waitScene") && engine.scene().name() != ev["waitScene"].get<std::string>()) {
        double limit = ev.value("timeout", kDefaultSceneWait);
        // The test comes before the step. With dt 0.25 and a timeout of 1, five frames are held
        // and the sixth test, at 1.25, fails. Even a timeout of 0 therefore allows one frame.
        if (waited > limit + 1e-9) {
          std::ostringstream when;
          when << "at " << t << " s";
          std::ostringstream what;
          what << "\"waitScene\": scene \"" << ev["waitScene"].get<std::string>()
               << "\" not in after " << limit << " s, in \"" << engine.scene().name() << "\"";
          fail(when.str(), what.str());
          r.frames = f;
          r.seconds = t;
          r.scene = engine.scene().name();
          return r;
        }
        // Leaves only the inner loop: the engine must still step, or the awaited scene could not
        // arrive.
        holding = true;
        break;
      }
      waited = 0;
      std::string err = applyEvent(engine, ev, hooks);
      if (!err.empty()) {
        std::ostringstream when;
        when << "at " << t << " s";
        fail(when.str(), err);
        // Frame f has not been stepped yet, so f is exactly the number of completed frames.
        r.frames = f;
        r.seconds = t;
        r.scene = engine.scene().name();
        return r;
      }
      ++next;
    }
    InstantReplay::frame(engine, dt);  // an ordinary step unless a replay is being watched
    t += dt;
    // If an event at 2 s waits 1.5 s for its scene, one written for 3 s runs at 4.5 s of run time.
    // Only the time spent waiting counts towards the timeout.
    if (holding)
      waited += dt;
    else
      st += dt;
    // Called before the log is read, so lines logged by the hook count for this frame too.
    if (hooks.afterFrame) hooks.afterFrame();
    const auto& lines = pf::Log::lines();
    size_t total = pf::Log::total(), first = total - lines.size();
    // Taking the larger value skips lines that were dropped before being read; otherwise logSeen -
    // first would wrap below zero.
    for (logSeen = std::max(logSeen, first); logSeen < total; ++logSeen) {
      const std::string& text = lines[logSeen - first].text;
      // Searching backwards from position 0 matches only at the start of the line.
      if (text.rfind("Level ended: ", 0) == 0) r.outcomes.push_back(text);
      if (!stopOn.empty() && text.find(stopOn) != std::string::npos) stopSeen = true;
    }
    r.frames = f + 1;
    if (!engine.refusedContent().empty()) {
      r.refused = engine.refusedContent();
      break;
    }
    if (engine.quitRequested()) break;
    if (stopSeen && next >= events.size()) break;
  }
  // Events scheduled past the last frame still run (expectations at the end of a run).
  for (; next < events.size(); ++next) {
    // Also reached after a quit or refused content. No frame is stepped between these events, so
    // each sees just what the run and the events before it left behind.
    std::string err = applyEvent(engine, *events[next].second, hooks);
    if (!err.empty()) {
      fail("at end", err);
      break;
    }
  }
  r.seconds = t;
  // Read again because the scene may have changed since the start of the run.
  r.scene = engine.scene().name();
  return r;
}

void printSummary(const RunResult& r, std::ostream& out) {
  // Refused content takes precedence over a script error; the error line below is still printed
  // when both happened.
  const char* how = !r.refused.empty() ? "REFUSED CONTENT" : r.ok ? "ok" : "SCRIPT ERROR";
  out << "== run summary: " << how << ", " << r.frames << " frames, " << r.seconds
      << " s of game time, scene \"" << r.scene << "\"\n";
  for (auto& o : r.outcomes) out << "   " << o << "\n";
  if (!r.ok) out << "   error: " << r.error << "\n";
  // Last, so that the line a caller reads first is the cause.
  if (!r.refused.empty()) out << "refused: " << r.refused << "\n";
}

// Uses the same precedence as the summary: refused content gives 2 even if an event failed as
// well.
int exitStatus(const RunResult& r) { return !r.refused.empty() ? 2 : r.ok ? 0 : 1; }

}  // namespace pc
