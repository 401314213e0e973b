// Level pieces for checkpoints, the finish line, game-over zones and hurdles. A level's "pieces"
// array names them by kind; each expands to a plain object node here:
//
//   {"kind": "checkpoint", "gates": [{"position": [0, 0, 40]}, {"position": [12, 0, 80],
//   "rotation": [0, 30, 0]}]}
//   {"kind": "checkpoint", "position": [0, 0, 40]}              one gate below an authored counter
//   {"kind": "finishLine", "position": [0, 0, 120], "size": [8, 3, 1]}
//   {"kind": "gameOverZone", "look": "water", "position": [30, -0.5, 60], "size": [20, 1, 40]}
//   {"kind": "hurdle", "look": "cone", "position": [2, 0, 30]}  cone, barrel or barrier
//
// Every piece takes "name", "position", "rotation" and, where it has a volume, "size" (full
// extents, metres, centred on "position"). The finish line takes "gameManager", the path of the
// play controller (default "/GameManager").
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "platform/engine/scene_loader.h"
#include "play/LevelTemplate.h"

using nlohmann::json;

namespace {

// Keys every piece understands, on top of its own.
const std::set<std::string> kCommon = {"template", "kind", "name", "position", "rotation"};

bool checkKeys(const json& node, const std::set<std::string>& own, std::string& error) {
  for (auto& [k, v] : node.items())
    if (!kCommon.count(k) && !own.count(k)) {
      error = "unknown key '" + k + "'";
      return false;
    }
  return true;
}

json pose(const json& node, const char* key) {
  return node.contains(key) ? node[key] : level::vec(0, 0, 0);
}

json sizeOr(const json& node, json fallback) {
  return node.contains("size") ? node["size"] : fallback;
}

json tagged(json n, const char* tag) {
  n["tag"] = tag;
  return n;
}

// A gate: the trigger, with two posts and a banner below it so collecting it hides them too.
json checkpointGate(const json& node) {
  json size = sizeOr(node, {8, 3, 1});
  json out = level::trigger(node.value("name", std::string("CheckPoint")), pose(node, "position"),
                            pose(node, "rotation"), size, json::array({{{"type", "CheckPoint"}}}));
  float w = size.is_array() && size.size() == 3 && size[0].is_number() ? size[0].get<float>() : 8;
  float h = size.is_array() && size.size() == 3 && size[1].is_number() ? size[1].get<float>() : 3;
  json posts = json::array();
  for (float side : {-1.0f, 1.0f})
    posts.push_back(level::prop(side < 0 ? "Left Post" : "Right Post",
                                level::vec(side * w / 2, 0, 0), level::vec(0, 0, 0),
                                level::vec(0.25f, h, 0.25f), "#f5c400", "box", false));
  posts.push_back(level::prop("Banner", level::vec(0, h / 2 - 0.3f, 0), level::vec(0, 0, 0),
                              level::vec(w, 0.6f, 0.08f), "#f5c400", "box", false));
  out["children"] = posts;
  return out;
}

json expandCheckpoint(const json& node, const std::string&, std::string& error) {
  if (!checkKeys(node, {"gates", "size"}, error)) return {};
  if (!node.contains("gates")) return checkpointGate(node);
  if (!node["gates"].is_array()) {
    error = "\"gates\" must be an array of gates";
    return {};
  }
  json out = {{"name", node.value("name", std::string("CheckPoints"))},
              {"position", pose(node, "position")},
              {"rotation", pose(node, "rotation")},
              {"components", json::array({{{"type", "CheckPointManager"}}})},
              {"children", json::array()}};
  int n = 0;
  for (const json& g : node["gates"]) {
    if (!g.is_object()) {
      error = "a gate must be an object";
      return {};
    }
    for (auto& [k, v] : g.items())
      if (k != "position" && k != "rotation" && k != "size" && k != "name") {
        error = "unknown key '" + k + "' of a gate";
        return {};
      }
    json gate = g;
    if (!gate.contains("name")) gate["name"] = "CheckPoint " + std::to_string(++n);
    out["children"].push_back(checkpointGate(gate));
  }
  return out;
}

json expandFinishLine(const json& node, const std::string&, std::string& error) {
  if (!checkKeys(node, {"size", "gameManager"}, error)) return {};
  json size = sizeOr(node, {8, 3, 1});
  json comps =
      json::array({{{"type", "FinishLine"},
                    {"gameManager", node.value("gameManager", std::string("/GameManager"))}}});
  json out = level::trigger(node.value("name", std::string("FinishLine")), pose(node, "position"),
                            pose(node, "rotation"), size, comps);
  // A chequered strip on the ground under the line.
  float w = size.is_array() && size.size() == 3 && size[0].is_number() ? size[0].get<float>() : 8;
  out["children"] =
      json::array({level::prop("Strip", level::vec(0, 0.01f, 0), level::vec(0, 0, 0),
                               level::vec(w, 0.02f, 1.2f), "#ffffff", "box", false, "checker")});
  return out;
}

json expandGameOverZone(const json& node, const std::string&, std::string& error) {
  if (!checkKeys(node, {"size", "look"}, error)) return {};
  std::string look = node.value("look", std::string("offMap"));
  if (look != "water" && look != "offMap") {
    error = "look must be \"water\" or \"offMap\", not \"" + look + "\"";
    return {};
  }
  json size = sizeOr(node, {20, 1, 20});
  json out =
      tagged(level::trigger(node.value("name", std::string(look == "water" ? "Water" : "OffMap")),
                            pose(node, "position"), pose(node, "rotation"), size, json::array()),
             "GameOver");
  // Water shows as a surface at the top of the zone; off-map zones are invisible.
  if (look == "water") {
    float top = size.is_array() && size.size() == 3 && size[1].is_number()
                    ? size[1].get<float>() / 2
                    : 0.5f;
    json plane = size;
    if (plane.is_array() && plane.size() == 3) plane[1] = 0;
    // The water lies level with the road, so a car rolls out over it on its wheels: the zone
    // reaches above the surface and catches the car's body as soon as it is over the water.
    json above = plane;
    if (above.is_array() && above.size() == 3) above[1] = 1.5f;
    out["children"] =
        json::array({level::prop("Surface", level::vec(0, top, 0), level::vec(0, 0, 0), plane,
                                 "#1f6fa8", "plane", false),
                     tagged(level::trigger("Above Surface", level::vec(0, top + 0.75f, 0),
                                           level::vec(0, 0, 0), above, json::array()),
                            "GameOver")});
  }
  return out;
}

struct HurdleLook {
  json size;
  std::string white, red;  // normal and warning colours
};

const std::map<std::string, HurdleLook>& hurdleLooks() {
  static const std::map<std::string, HurdleLook> m = {
      {"cone", {{0.5, 0.75, 0.5}, "#ff7a1a", "#e01010"}},
      {"barrel", {{0.7, 1.0, 0.7}, "#2f6fd0", "#e01010"}},
      {"barrier", {{2.4, 1.0, 0.4}, "#f2f2f2", "#e01010"}},
  };
  return m;
}

json expandHurdle(const json& node, const std::string&, std::string& error) {
  if (!checkKeys(node, {"look"}, error)) return {};
  std::string look = node.value("look", std::string("cone"));
  auto it = hurdleLooks().find(look);
  if (it == hurdleLooks().end()) {
    error = "look must be \"cone\", \"barrel\" or \"barrier\", not \"" + look + "\"";
    return {};
  }
  const char* name = look == "cone" ? "Cone" : look == "barrel" ? "Barrel" : "Barrier";
  const char* mesh = look == "cone" ? "cone" : look == "barrel" ? "cylinder" : "barrier";
  json out =
      tagged(level::prop(node.value("name", std::string(name)), pose(node, "position"),
                         pose(node, "rotation"), it->second.size, it->second.white, mesh, true),
             "Hurdle");
  out["components"].push_back(
      {{"type", "Hurdle"}, {"whiteMaterial", it->second.white}, {"redMaterial", it->second.red}});
  return out;
}

[[maybe_unused]] const bool registered = [] {
  pf::SceneTemplates::add("piece:checkpoint", expandCheckpoint);
  pf::SceneTemplates::add("piece:finishLine", expandFinishLine);
  pf::SceneTemplates::add("piece:gameOverZone", expandGameOverZone);
  pf::SceneTemplates::add("piece:hurdle", expandHurdle);
  return true;
}();

}  // namespace
