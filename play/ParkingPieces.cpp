// Level pieces for parking bays and task lists. A level's "pieces" array names them by kind:
//
//   {"kind": "parkingBay", "name": "Bay A", "position": [0, 0, 16], "rotation": [0, 0, 0],
//    "size": [3.6, 5.5], "task": {"taskName": "Park", "taskDescription": "Park in the green bay"}}
//   {"kind": "taskList", "tasks": ["../Bay A", "../Bay B"]}
//
// A bay's local +Z is the head of the bay: the vehicle's nose belongs in the front sensor there and
// its tail in the rear sensor at the entrance. "size" is [width, length] in metres; "sensorDepth"
// (default 1.4) is how deep each sensor reaches into the bay from its end, which sets how precisely
// the vehicle must stand: any vehicle whose length lies between length - 2 x depth and length fits.
// Optional: "active" (false for a later bay of a task chain), "gameManager" (the play controller,
// default "/GameManager"), "lineColor". A "taskList" takes "tasks" (object paths, relative to the
// list's own object, which sits beside the bays) and "dialogue" (default "/Canvas/Task Dialogue").
// Colliders and line meshes are added when those engine parts are in the build.
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "platform/engine/registry.h"
#include "platform/engine/scene_loader.h"

using nlohmann::json;

namespace {

const std::set<std::string> kBayKeys = {"template", "kind",        "name",        "position",
                                        "rotation", "size",        "sensorDepth", "task",
                                        "active",   "gameManager", "lineColor"};
const std::set<std::string> kTaskKeys = {"taskName", "taskDescription", "switchAbleTask",
                                         "nextTask", "points",          "earning"};
const std::set<std::string> kListKeys = {"template", "kind", "name", "tasks", "dialogue"};

bool has(const char* cls) { return pf::Registry::find(cls) != nullptr; }

bool onlyKeys(const json& node, const std::set<std::string>& keys, const char* what,
              std::string& error) {
  for (auto& [k, v] : node.items())
    if (!keys.count(k)) {
      error = std::string("unknown key '") + k + "' of " + what;
      return false;
    }
  return true;
}

json v3(float x, float y, float z) { return json::array({x, y, z}); }

// One painted stripe, lying on the ground.
json stripe(const std::string& name, json position, json size, const std::string& color) {
  json n = {{"name", name}, {"position", std::move(position)}, {"components", json::array()}};
  if (has("MeshRenderer"))
    n["components"].push_back(
        {{"type", "MeshRenderer"}, {"mesh", "box"}, {"size", std::move(size)}, {"color", color}});
  return n;
}

json sensor(const char* name, int type, float z, float width, float depth) {
  json n = {
      {"name", name},
      {"position", v3(0, 1, z)},
      {"components",
       json::array({{{"type", "ParkingCollider"}, {"colliderType", type}, {"parking", "../"}}})}};
  if (has("BoxCollider"))
    n["components"].push_back(
        {{"type", "BoxCollider"}, {"size", v3(width, 2, depth)}, {"isTrigger", true}});
  return n;
}

json rect(json anchorMin, json anchorMax, json pivot, json position, json size) {
  return {{"type", "RectTransform"},
          {"anchorMin", std::move(anchorMin)},
          {"anchorMax", std::move(anchorMax)},
          {"pivot", std::move(pivot)},
          {"anchoredPosition", std::move(position)},
          {"sizeDelta", std::move(size)}};
}

// The bay's bar: its own screen canvas, shown only while the vehicle stands in the bay. The fill
// grows sideways from its left pivot as the meter animates its scale.
json progressBar(const std::string& gameManager) {
  json fill = {{"name", "Fill"},
               {"scale", v3(0, 1, 1)},
               {"components", json::array({rect({0, 0}, {1, 1}, {0, 0.5}, {0, 0}, {-8, -8}),
                                           {{"type", "Image"},
                                            {"sprite", "panel"},
                                            {"color", "#2ecc40"},
                                            {"raycastTarget", false}}})}};
  json label = {{"name", "Label"},
                {"components", json::array({rect({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}, {0, 0}),
                                            {{"type", "Text"},
                                             {"text", "0 %"},
                                             {"fontSize", 26},
                                             {"bold", true},
                                             {"raycastTarget", false}}})}};
  json frame = {{"name", "Frame"},
                {"components", json::array({rect({0.5, 0}, {0.5, 0}, {0.5, 0}, {0, 120}, {420, 44}),
                                            {{"type", "Image"},
                                             {"sprite", "panel"},
                                             {"color", "#1b1f27d9"},
                                             {"raycastTarget", false}}})},
                {"children", json::array({fill, label})}};
  return {
      {"name", "Progress Bar"},
      {"active", false},
      {"components",
       json::array(
           {{{"type", "Canvas"}, {"sortOrder", 5}},
            {{"type", "iBar"},
             {"Bars", 2},
             {"currentBar", "./Frame/Fill"},
             {"barPercentageText", "./Frame/Label"},
             {"BarSpeed", 0.05}},
            {{"type", "ParkingProgressBar"}, {"gameManager", gameManager}, {"progressBar", "."}}})},
      {"children", json::array({frame})}};
}

json expandBay(const json& node, const std::string&, std::string& error) {
  if (!onlyKeys(node, kBayKeys, "a parking bay", error)) return {};
  json size = node.value("size", json::array({3.6, 5.5}));
  if (!size.is_array() || size.size() != 2 || !size[0].is_number() || !size[1].is_number()) {
    error = "\"size\" must be [width, length]";
    return {};
  }
  float w = size[0].get<float>(), l = size[1].get<float>();
  float depth = node.value("sensorDepth", 1.4f);
  if (w <= 0 || l <= 0 || depth <= 0 || 2 * depth > l) {
    error = "a bay needs a positive size and sensors no deeper than half its length";
    return {};
  }
  std::string lineColor = node.value("lineColor", std::string("#f2f2f2"));
  // The outline is bold and sits just above painted road lines, and a translucent floor fills the
  // bay, so the bay and its green/yellow state are plain from the chase camera.
  const float line = 0.3f, thin = 0.02f, y = 0.02f;

  json bay = {{"name", node.value("name", std::string("Parking Bay"))},
              {"components", json::array({{{"type", "Parking"},
                                           {"parkingProgressBar", "./Progress Bar"},
                                           {"parkingImage", "./Lines"}}})}};
  for (const char* k : {"position", "rotation", "active"})
    if (node.contains(k)) bay[k] = node[k];
  if (node.contains("task")) {
    const json& t = node["task"];
    if (!t.is_object() || !onlyKeys(t, kTaskKeys, "a task", error)) {
      if (error.empty()) error = "\"task\" must be an object";
      return {};
    }
    json task = t;
    task["type"] = "Task";
    bay["components"].push_back(task);
  }
  // Two sides and the head line; the entrance (-Z) stays open.
  json lines = {
      {"name", "Lines"},
      {"children",
       json::array({stripe("Area", v3(0, y - 0.005f, 0), v3(w, thin, l), "#ffffff38"),
                    stripe("Left", v3(-w / 2, y, 0), v3(line, thin, l), lineColor),
                    stripe("Right", v3(w / 2, y, 0), v3(line, thin, l), lineColor),
                    stripe("Head", v3(0, y, l / 2), v3(w + line, thin, line), lineColor)})}};
  bay["children"] =
      json::array({lines, sensor("Front Sensor", 0, l / 2 - depth / 2, w, depth),
                   sensor("Rear Sensor", 1, -l / 2 + depth / 2, w, depth),
                   progressBar(node.value("gameManager", std::string("/GameManager")))});
  return bay;
}

json expandTaskList(const json& node, const std::string&, std::string& error) {
  if (!onlyKeys(node, kListKeys, "a task list", error)) return {};
  if (!node.contains("tasks") || !node["tasks"].is_array()) {
    error = "a task list needs \"tasks\": an array of object paths";
    return {};
  }
  return {
      {"name", node.value("name", std::string("Task List"))},
      {"components",
       json::array({{{"type", "TaskManager"},
                     {"taskDialogue", node.value("dialogue", std::string("/Canvas/Task Dialogue"))},
                     {"taskList", node["tasks"]}}})}};
}

[[maybe_unused]] const bool registered = [] {
  pf::SceneTemplates::add("piece:parkingBay", expandBay);
  pf::SceneTemplates::add("piece:taskList", expandTaskList);
  return true;
}();

}  // namespace
