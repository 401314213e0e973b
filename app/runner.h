// The scripted runner: plays a JSON script of timed inputs against the engine at a fixed frame time
// and reports what happened. Tests, the headless demo and benchmarks use it.
//
//   {"frames": 3000, "dt": 0.016666, "seed": 1, "stopOnLog": "Level ended",
//    "events": [ {"at": 1.0, "key": "Return", "down": true},
//                {"at": 2.0, "click": "/Canvas/MainMenu/Play"},
//                {"at": 3.0, "pointer": "down", "x": 640, "y": 360, "id": 0},
//                {"at": 4.0, "call": {"target": "/GameManager", "op": "Pause", "arg": 1}},
//                {"at": 5.0, "axis": "Throttle", "value": 1},
//                {"at": 6.0, "prefs": {"State": "LevelSelection", "Level": 2}},
//                {"at": 7.0, "expectLog": "Level ended: Complete"},
//                {"at": 7.5, "expectScene": "Selection"},
//                {"at": 7.6, "waitScene": "Game Play", "timeout": 10},
//                {"at": 8.0, "screenshot": "out.png"},
//                {"at": 9.0, "autopilot": true} ]}
//
// "waitScene" holds the script's clock (the frames go on) until that scene is the one shown, so
// the events after it keep their distance from it however long the scene takes to build; a run
// waiting longer than "timeout" seconds (30 if absent) stops as a script error.
// "autopilot" engages (true) or disengages (false) the autopilot of the level being played.
// "at" is run time in seconds from the first frame. Each event key is a verb of one table in
// runner.cpp (its own keys, the types they take, what it does). A script is checked whole before
// its first frame: unknown keys, values of the wrong type or out of range are refused with the
// event and key named (exit 2). "frames" is 1..10,000,000 (600 if absent) and "dt" more than 0 and
// at most 1/3 s (1/60 if absent), so a run always ends. Failed clicks, calls to missing
// operations and failed expectations stop the run as script errors (exit 1). A scene that is
// refused, or a chosen level that could not be loaded, stops the run too (exit 2, the first error
// on the last line).
#pragma once

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace pc {

struct RunResult {
  bool ok = true;
  std::string error;
  uint64_t frames = 0;
  double seconds = 0;
  std::string scene;
  std::vector<std::string> outcomes;  // "Level ended: ..." lines seen
  // The run met content it could not use (a refused scene, a level that failed to load) and
  // stopped there: the first error.
  std::string refused;
};

struct RunHooks {
  std::function<bool(const std::string& file)> screenshot;  // null: screenshots are script errors
  std::function<void()> afterFrame;                         // e.g. swap buffers
};

// Loads and validates a script; returns "" or the error.
std::string parseScript(const std::string& text, nlohmann::json& out);
// Checks a parsed script's keys, types and ranges; returns "" or the first error.
std::string validateScript(const nlohmann::json& script);
// Plays a script; one that validateScript refuses does not run (ok false, the error set).
RunResult runScript(pf::Engine& engine, const nlohmann::json& script, const RunHooks& hooks = {});
void printSummary(const RunResult& r, std::ostream& out);
// The exit status of a run: 0 done, 1 a script error, 2 refused content.
int exitStatus(const RunResult& r);

}  // namespace pc
