// The "taskZone" level piece: a marked patch of road the player has to drive onto, carrying a Task
// and a TaskZone that reports the task complete when the car arrives.
//
//   {"kind": "taskZone", "name": "Zone A", "position": [-8, 0, -10], "size": [6, 3, 3],
//    "task": {"taskName": "Drive", "taskDescription": "Drive onto the blue square",
//             "switchAbleTask": true, "nextTask": "../Bay"}}
//
// "size" is [width, height, depth] in metres; the volume stands on "position". By default reaching
// the zone calls CompleteTask on "taskList" (default "../Task List", the level's list beside it)
// with the zone's own task; "onEnter" replaces that with authored calls. Optional: "rotation",
// "active" (false for a later zone of a task chain), "tagName" (default "Car"), "color" of the
// painted patch.
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "platform/engine/registry.h"
#include "platform/engine/scene_loader.h"
#include "play/LevelTemplate.h"

using nlohmann::json;

namespace {

const std::set<std::string> kZoneKeys = {"template", "kind",   "name",    "position",
                                         "rotation", "size",   "task",    "taskList",
                                         "onEnter",  "active", "tagName", "color"};
const std::set<std::string> kTaskKeys = {"taskName", "taskDescription", "switchAbleTask",
                                         "nextTask", "points",          "earning"};

bool has(const char* cls) { return pf::Registry::find(cls) != nullptr; }

std::string unknownKey(const json& node, const std::set<std::string>& keys) {
  for (auto& [k, v] : node.items())
    if (!keys.count(k)) return k;
  return "";
}

json paint(const std::string& name, json position, json size, const std::string& color) {
  json n = {{"name", name}, {"position", std::move(position)}, {"components", json::array()}};
  if (has("MeshRenderer"))
    n["components"].push_back(
        {{"type", "MeshRenderer"}, {"mesh", "box"}, {"size", std::move(size)}, {"color", color}});
  return n;
}

json expandZone(const json& node, const std::string&, std::string& error) {
  if (std::string k = unknownKey(node, kZoneKeys); !k.empty()) {
    error = "unknown key '" + k + "' of a task zone";
    return {};
  }
  json size = node.value("size", json::array({6, 3, 3}));
  if (!size.is_array() || size.size() != 3 || !size[0].is_number() || !size[1].is_number() ||
      !size[2].is_number() || size[0].get<float>() <= 0 || size[1].get<float>() <= 0 ||
      size[2].get<float>() <= 0) {
    error = "a task zone's \"size\" must be [width, height, depth], all positive";
    return {};
  }
  if (!node.contains("task") && !node.contains("onEnter")) {
    error = "a task zone needs a \"task\" or an \"onEnter\"";
    return {};
  }
  float w = size[0].get<float>(), h = size[1].get<float>(), d = size[2].get<float>();

  json zone = {{"name", node.value("name", std::string("Task Zone"))},
               {"position", node.value("position", level::vec(0, 0, 0))},
               {"components", json::array()}};
  for (const char* k : {"rotation", "active"})
    if (node.contains(k)) zone[k] = node[k];
  auto& comps = zone["components"];
  if (node.contains("task")) {
    const json& t = node["task"];
    if (!t.is_object()) {
      error = "\"task\" must be an object";
      return {};
    }
    if (std::string k = unknownKey(t, kTaskKeys); !k.empty()) {
      error = "unknown key '" + k + "' of a task";
      return {};
    }
    json task = t;
    task["type"] = "Task";
    comps.push_back(task);
  }
  json calls = node.contains("onEnter")
                   ? node["onEnter"]
                   : json::array({{{"target", node.value("taskList", std::string("../Task List"))},
                                   {"op", "CompleteTask"},
                                   {"arg", {{"object", "."}}}}});
  comps.push_back({{"type", "TaskZone"},
                   {"tagName", node.value("tagName", std::string("Car"))},
                   {"onEnter", calls}});
  if (has("BoxCollider"))
    comps.push_back({{"type", "BoxCollider"},
                     {"size", size},
                     {"center", level::vec(0, h / 2, 0)},
                     {"isTrigger", true}});

  // A painted patch with a light border, flat on the road; it goes with the zone when it is hidden.
  std::string color = node.value("color", std::string("#2f8fd8"));
  const float edge = 0.15f, thin = 0.01f;
  zone["children"] = json::array(
      {paint("Patch", level::vec(0, 0.004f, 0), level::vec(w, thin, d), color),
       paint("Near Edge", level::vec(0, 0.008f, -d / 2), level::vec(w, thin, edge), "#f2f2f2"),
       paint("Far Edge", level::vec(0, 0.008f, d / 2), level::vec(w, thin, edge), "#f2f2f2"),
       paint("Left Edge", level::vec(-w / 2, 0.008f, 0), level::vec(edge, thin, d), "#f2f2f2"),
       paint("Right Edge", level::vec(w / 2, 0.008f, 0), level::vec(edge, thin, d), "#f2f2f2")});
  return zone;
}

[[maybe_unused]] const bool registered = [] {
  pf::SceneTemplates::add("piece:taskZone", expandZone);
  return true;
}();

}  // namespace
