/*
 * Fills a SimConfig from a JSON file, a parsed object or a single command-line option. All three
 * end in applyKey(), which picks the field by name and checks the value before storing it, so a
 * refused value leaves the field as it was. Problems travel back as strings, with the callers
 * putting their context in front, and an empty string means success.
 */
#include "platform/ads/ad_config.h"

#include "platform/store/file_read.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

namespace pf::ads {

namespace {
using nlohmann::json;

std::string readShare(float& out, const json& v) {
  if (!v.is_number()) return "expected a number from 0 to 1";
  double d = v.get<double>();
  // Written as a negated range so that NaN, for which both comparisons are false, is refused too.
  if (!(d >= 0 && d <= 1)) return "must be from 0 to 1";
  out = float(d);
  return "";
}
std::string readSeconds(float& out, const json& v) {
  if (!v.is_number()) return "expected seconds";
  double d = v.get<double>();
  if (!(d >= 0 && d <= 600)) return "must be from 0 to 600 seconds";
  out = float(d);
  return "";
}

std::string applyKey(SimConfig& c, const std::string& k, const json& v) {
  if (k == "fillRate") return readShare(c.fillRate, v);
  if (k == "loadFailure") return readShare(c.loadFailure, v);
  if (k == "showFailure") return readShare(c.showFailure, v);
  if (k == "skip") return readShare(c.skip, v);
  if (k == "initDelay") return readSeconds(c.initDelay, v);
  if (k == "loadDelay") return readSeconds(c.loadDelay, v);
  if (k == "callbackDelay") return readSeconds(c.callbackDelay, v);
  if (k == "skipAfter") return readSeconds(c.skipAfter, v);
  if (k == "adLength") return readSeconds(c.adLength, v);
  if (k == "interstitialGrace") return readSeconds(c.interstitialGrace, v);
  if (k == "interstitialGap") return readSeconds(c.interstitialGap, v);
  if (k == "initFailure" || k == "async") {
    if (!v.is_boolean()) return "expected true or false";
    // async is an int whose -1 means unset, so an explicit false is stored as 0 and stays distinct
    // from it.
    if (k == "initFailure")
      c.initFailure = v.get<bool>();
    else
      c.async = v.get<bool>() ? 1 : 0;
    return "";
  }
  if (k == "viewer") {
    if (!v.is_string() || (v != "auto" && v != "player")) return "expected \"auto\" or \"player\"";
    c.viewer = v.get<std::string>();
    return "";
  }
  if (k == "rewardType") {
    if (!v.is_string()) return "expected a string";
    c.rewardType = v.get<std::string>();
    return "";
  }
  if (k == "rewardAmount") {
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0)
      return "expected a number of 0 or more";
    c.rewardAmount = v.get<double>();
    return "";
  }
  if (k == "seed") {
    // The JSON parser keeps 7 as unsigned, -1 as signed and 7.0 as floating point, so only the
    // first passes; a large seed is not rounded through a double.
    if (!v.is_number_unsigned()) return "expected a whole number of 0 or more";
    c.seed = v.get<uint64_t>();
    return "";
  }
  return "unknown key";
}
}  // namespace

std::vector<std::string> applySettings(SimConfig& c, const json& j) {
  std::vector<std::string> errors;
  if (!j.is_object()) return {"ad settings: expected an object"};
  // A bad key does not end the loop: {"skip": 2, "seed": 7} reports skip and still sets the seed.
  for (auto& [k, v] : j.items())
    if (std::string e = applyKey(c, k, v); !e.empty())
      errors.push_back("ad settings: \"" + k + "\": " + e);
  return errors;
}

std::string applyOption(SimConfig& c, std::string_view kv) {
  size_t eq = kv.find('=');
  // The first '=' splits, so rewardType=a=b gives the value a=b; an empty key is refused here.
  if (eq == std::string_view::npos || eq == 0)
    return "ad option \"" + std::string(kv) + "\": expected KEY=VALUE";
  std::string key(kv.substr(0, eq)), text(kv.substr(eq + 1));
  // A value that reads as JSON (numbers, true/false) is taken as such; anything else is a string.
  json v;
  std::string error;
  // viewer=auto is not JSON and so becomes the string "auto"; objects and arrays also go back to
  // text, since no key takes them.
  if (!parseJsonText(text, v, error) || v.is_object() || v.is_array()) v = text;
  if (std::string e = applyKey(c, key, v); !e.empty()) return "ad option \"" + key + "\": " + e;
  return "";
}

std::vector<std::string> loadSettingsFile(SimConfig& c, const std::string& path) {
  // Through the bounded reader: a FIFO or a device named here is refused, never waited on.
  std::string text, error;
  if (FileRead r = readFileBounded(path, kContentMaxBytes, text); !r.ok())
    return {"ad settings: cannot read " + r.error};
  json j;
  // Parsing finishes before a key is applied, so a malformed file changes no setting.
  if (!parseJsonText(text, j, error))
    return {"ad settings: " + path + " is not valid JSON: " + error};
  auto errors = applySettings(c, j);
  for (auto& e : errors) e = path + ": " + e;
  return errors;
}

}  // namespace pf::ads
