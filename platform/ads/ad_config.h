// How the simulated ad networks behave in one run: fill rate, delays, failures and what the
// simulated viewer does. Read from a settings file (JSON) and from "key=value" options on the
// command line; bad values are reported and the default kept, never a crash.
//
//   {"fillRate": 0.8, "loadDelay": 1.5, "loadFailure": 0, "showFailure": 0.1, "skip": 0.5,
//    "viewer": "auto", "adLength": 5, "interstitialGrace": 60, "interstitialGap": 120, "seed": 7}
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace pf::ads {

struct SimConfig {
  float fillRate = 1;           // share of loads that find an ad (the rest fail with "no fill")
  float loadFailure = 0;        // share of loads that fail with an internal error
  float showFailure = 0;        // share of shows that fail
  bool initFailure = false;     // initialization fails (the second network reports it)
  float initDelay = 0.2f;       // seconds from initialize to its answer
  float loadDelay = 1;          // seconds from a load request to its answer
  float callbackDelay = 0.05f;  // seconds from a shown ad's event to its callback
  float skip = 0;               // share of videos the simulated viewer closes early
  float skipAfter = 2;          // when the simulated viewer skips, in seconds of the ad
  float adLength = 5;           // seconds of countdown before the close button shows
  // The networks cap interstitials as their dashboards do: none in the first interstitialGrace
  // seconds of the run, then at most one every interstitialGap seconds. A show asked for inside
  // the cap is refused (the ad stays loaded). Rewarded videos are never capped. 0 turns a cap off.
  float interstitialGrace = 60;
  float interstitialGap = 120;
  // "auto": a simulated viewer closes ads; "player": you do. Unset: the game's own choice (the
  // player in an interactive window, a simulated viewer in scripted and headless runs).
  std::string viewer;
  std::string rewardType = "coins";
  double rewardAmount = 10;
  uint64_t seed = 1;
  // Callbacks race the frame (true) or are all in by the frame that follows their due time
  // (false, deterministic). Unset: deterministic in headless runs, racing in a window.
  int async = -1;
};

// Each returns the problems found ("" / empty when all was fine); good keys are applied.
std::vector<std::string> applySettings(SimConfig& c, const nlohmann::json& j);
std::string applyOption(SimConfig& c, std::string_view keyValue);  // "fillRate=0.5"
std::vector<std::string> loadSettingsFile(SimConfig& c, const std::string& path);

}  // namespace pf::ads
