#include "app/runner.h"

#include <nlohmann/json.hpp>

#include "platform/engine/events.h"
#include "platform/misc/log.h"
#include "platform/misc/random.h"
#include "platform/store/prefs.h"
#include "play/GameManager.h"
#include "vehicles/Autopilot.h"

namespace pc {

using nlohmann::json;

namespace {
const char* const kEventKeys[] = {"at",    "key",       "down",      "click",       "pointer",
                                  "x",     "y",         "id",        "call",        "axis",
                                  "value", "prefs",     "expectLog", "expectScene", "screenshot",
                                  "text",  "timeScale", "autopilot"};
const char* const kScriptKeys[] = {"frames", "dt", "seed", "stopOnLog", "events", "scene"};

bool known(const std::string& k, const char* const* list, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (k == list[i]) return true;
  return false;
}
}  // namespace

std::string parseScript(const std::string& text, json& out) {
  out = json::parse(text, nullptr, false);
  if (out.is_discarded()) return "script is not valid JSON";
  if (!out.is_object()) return "script must be a JSON object";
  for (auto& [k, v] : out.items())
    if (!known(k, kScriptKeys, std::size(kScriptKeys))) return "unknown script key '" + k + "'";
  if (out.contains("events")) {
    if (!out["events"].is_array()) return "\"events\" must be an array";
    for (size_t i = 0; i < out["events"].size(); ++i) {
      const json& e = out["events"][i];
      if (!e.is_object() || !e.contains("at") || !e["at"].is_number())
        return "event " + std::to_string(i) + " needs a number \"at\"";
      for (auto& [k, v] : e.items())
        if (!known(k, kEventKeys, std::size(kEventKeys)))
          return "event " + std::to_string(i) + ": unknown key '" + k + "'";
      if (e.contains("key") && pf::keyFromName(e["key"].get<std::string>()) == pf::Key::Unknown)
        return "event " + std::to_string(i) + ": unknown key name " + e["key"].dump();
      if (e.contains("autopilot") && !e["autopilot"].is_boolean())
        return "event " + std::to_string(i) + ": \"autopilot\" must be true or false";
    }
  }
  return "";
}

namespace {
std::string applyEvent(pf::Engine& engine, const json& e, const RunHooks& hooks) {
  auto& in = engine.input();
  if (e.contains("key"))
    in.queueKey(pf::keyFromName(e["key"].get<std::string>()), e.value("down", true));
  if (e.contains("text")) in.queueText(e["text"].get<std::string>());
  if (e.contains("timeScale")) engine.setTimeScale(e["timeScale"].get<float>());
  if (e.contains("click")) {
    std::string path = e["click"].get<std::string>();
    if (!engine.scriptClick(path)) return "click on '" + path + "' found no clickable control";
  }
  if (e.contains("pointer")) {
    std::string k = e["pointer"].get<std::string>();
    pf::PointerEvent p;
    p.kind = k == "down" ? pf::PointerKind::Down
             : k == "up" ? pf::PointerKind::Up
                         : pf::PointerKind::Move;
    p.position = {e.value("x", 0.0f), e.value("y", 0.0f)};
    p.id = e.value("id", 0);
    in.queuePointer(p);
  }
  if (e.contains("axis")) {
    std::string a = e["axis"].get<std::string>();
    pf::Axis ax = a == "Steer"      ? pf::Axis::Steer
                  : a == "Throttle" ? pf::Axis::Throttle
                  : a == "Brake"    ? pf::Axis::Brake
                                    : pf::Axis::Tilt;
    in.setAxis(ax, e.value("value", 0.0f));
  }
  if (e.contains("prefs")) {
    for (auto& [k, v] : e["prefs"].items()) {
      if (v.is_number_integer())
        pf::Prefs::setInt(k, v.get<int>());
      else if (v.is_number())
        pf::Prefs::setFloat(k, v.get<float>());
      else if (v.is_string())
        pf::Prefs::setString(k, v.get<std::string>());
      else
        return "prefs values must be numbers or strings";
    }
  }
  if (e.contains("call")) {
    const json& c = e["call"];
    pf::BoundCall call;
    call.target = engine.find(c.value("target", ""));
    if (!call.target) return "call target '" + c.value("target", "") + "' not found";
    call.op = c.value("op", "");
    call.className = c.value("class", "");
    if (c.contains("arg")) {
      const json& a = c["arg"];
      if (a.is_boolean())
        call.arg = pf::Arg::ofBool(a.get<bool>());
      else if (a.is_number_integer())
        call.arg = pf::Arg::ofInt(a.get<int>());
      else if (a.is_number())
        call.arg = pf::Arg::ofFloat(a.get<float>());
      else if (a.is_string())
        call.arg = pf::Arg::ofString(a.get<std::string>());
    }
    pf::BoundEvent::invoke(call);
  }
  if (e.contains("autopilot")) {
    // The autopilot of the level being played: on the level root the play controller activated.
    GameManager* gm = engine.findObjectOfType<GameManager>();
    Autopilot* pilot = gm && gm->levelManager ? gm->levelManager->get<Autopilot>() : nullptr;
    if (!pilot) return "the level being played has no autopilot";
    if (e["autopilot"].get<bool>())
      pilot->Engage();
    else
      pilot->Disengage();
  }
  if (e.contains("expectLog")) {
    std::string want = e["expectLog"].get<std::string>();
    if (!pf::Log::contains(want)) return "expected log line \"" + want + "\" has not appeared";
  }
  if (e.contains("expectScene")) {
    std::string want = e["expectScene"].get<std::string>();
    if (engine.scene().name() != want)
      return "expected scene \"" + want + "\", in \"" + engine.scene().name() + "\"";
  }
  if (e.contains("screenshot")) {
    if (!hooks.screenshot) return "screenshots need a window (run under a display or Xvfb)";
    if (!hooks.screenshot(e["screenshot"].get<std::string>())) return "screenshot failed";
  }
  return "";
}
}  // namespace

RunResult runScript(pf::Engine& engine, const json& script, const RunHooks& hooks) {
  RunResult r;
  double dt = script.value("dt", 1.0 / 60);
  uint64_t maxFrames = script.value("frames", 600);
  std::string stopOn = script.value("stopOnLog", "");
  if (script.contains("seed")) pf::Random::seed(script["seed"].get<uint64_t>());
  std::vector<json> events;
  if (script.contains("events")) events = script["events"].get<std::vector<json>>();
  std::stable_sort(events.begin(), events.end(), [](const json& a, const json& b) {
    return a["at"].get<double>() < b["at"].get<double>();
  });
  size_t next = 0, logSeen = pf::Log::lines().size();
  bool stopSeen = false;  // the stop line appeared; stop once every event has run
  double t = 0;
  for (uint64_t f = 0; f < maxFrames; ++f) {
    while (next < events.size() && events[next]["at"].get<double>() <= t + 1e-9) {
      std::string err = applyEvent(engine, events[next], hooks);
      if (!err.empty()) {
        r.ok = false;
        r.error = "at " + std::to_string(events[next]["at"].get<double>()) + " s: " + err;
        r.frames = f;
        r.seconds = t;
        r.scene = engine.scene().name();
        return r;
      }
      ++next;
    }
    engine.step(dt);
    t += dt;
    if (hooks.afterFrame) hooks.afterFrame();
    const auto& lines = pf::Log::lines();
    for (; logSeen < lines.size(); ++logSeen) {
      if (lines[logSeen].text.rfind("Level ended: ", 0) == 0)
        r.outcomes.push_back(lines[logSeen].text);
      if (!stopOn.empty() && lines[logSeen].text.find(stopOn) != std::string::npos) stopSeen = true;
    }
    r.frames = f + 1;
    if (engine.quitRequested()) break;
    if (stopSeen && next >= events.size()) break;
  }
  // Events scheduled past the last frame still run (expectations at the end of a run).
  for (; next < events.size(); ++next) {
    std::string err = applyEvent(engine, events[next], hooks);
    if (!err.empty()) {
      r.ok = false;
      r.error = "at end: " + err;
      break;
    }
  }
  r.seconds = t;
  r.scene = engine.scene().name();
  return r;
}

void printSummary(const RunResult& r, std::ostream& out) {
  out << "== run summary: " << (r.ok ? "ok" : "SCRIPT ERROR") << ", " << r.frames << " frames, "
      << r.seconds << " s of game time, scene \"" << r.scene << "\"\n";
  for (auto& o : r.outcomes) out << "   " << o << "\n";
  if (!r.ok) out << "   error: " << r.error << "\n";
}

}  // namespace pc
