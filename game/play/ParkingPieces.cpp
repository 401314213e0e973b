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
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "game/play/LevelTemplate.h"
#include "platform/engine/scene_loader.h"

using nlohmann::json;

namespace {

using pf::PieceReader;
using pf::Range;

json v3(float x, float y, float z) { return json::array({x, y, z}); }

// One painted stripe, lying on the ground.
json stripe(const std::string& name, json position, json size, const std::string& color) {
  return level::onGround({{"name", name},
                          {"position", std::move(position)},
                          {"components", json::array({{{"type", "MeshRenderer"},
                                                       {"mesh", "box"},
                                                       {"size", std::move(size)},
                                                       {"color", color}}})}},
                         level::ground::BayPaint);
}

// A painted bar from a to b on the ground (bay-local x and z), turned to run along that line.
json groundBar(const std::string& name, pf::Vec2 a, pf::Vec2 b, float y, float width,
               const std::string& color) {
  float dx = b.x - a.x, dz = b.y - a.y;
  float len = std::sqrt(dx * dx + dz * dz);
  json o = stripe(name, v3((a.x + b.x) / 2, y, (a.y + b.y) / 2), v3(width, 0.02f, len), color);
  o["rotation"] = v3(0, std::atan2(dx, dz) * 57.29578f, 0);
  return o;
}

// The overlay's shapes: diagonal stripes along the bay, and a tick. The parked vehicle covers the
// bay's floor, so the tick stands in the air over the head of the bay, tilted to face up and back
// towards the entrance: the chase camera behind the vehicle sees it over the roof, and the top-down
// view sees it ahead of the bonnet.
json tickShape(float w, float l) {
  float s = std::min(w, l) / 3.6f;
  pf::Vec2 a{-0.6f * s, 0.05f * s}, corner{-0.15f * s, -0.45f * s}, b{0.7f * s, 0.55f * s};
  json bars = json::array({groundBar("Short", a, corner, 0, 0.3f * s, "#ffffff"),
                           groundBar("Long", corner, b, 0, 0.3f * s, "#ffffff")});
  for (json& bar : bars) {
    bar["components"][0]["unlit"] = true;  // bright in shade and at night
    bar["components"][0]["castShadows"] = false;
  }
  return {{"name", "Tick"},
          {"active", false},
          {"position", v3(0, 2.4f, l / 2 - 0.2f)},
          {"rotation", v3(-55, 0, 0)},
          {"children", bars}};
}

json stripeShapes(float w, float l, float y) {
  json bars = json::array();
  float half = std::max(0.2f, w / 2 - 0.45f);  // clear of the side lines
  int n = 0;
  for (float z = -l / 2 + half + 0.3f; z <= l / 2 - half - 0.3f + 1e-3f; z += 0.9f)
    bars.push_back(groundBar("Stripe " + std::to_string(++n), {-half, z - half}, {half, z + half},
                             y, 0.16f, "#ffffffa8"));
  return {{"name", "Stripes"}, {"active", false}, {"children", bars}};
}

json sensor(const char* name, int type, float z, float width, float depth) {
  return {{"name", name},
          {"position", v3(0, 1, z)},
          {"components",
           json::array(
               {{{"type", "ParkingCollider"}, {"colliderType", type}, {"parking", "../"}},
                {{"type", "BoxCollider"}, {"size", v3(width, 2, depth)}, {"isTrigger", true}}})}};
}

json rect(json anchorMin, json anchorMax, json pivot, json position, json size) {
  return {{"type", "RectTransform"},
          {"anchorMin", std::move(anchorMin)},
          {"anchorMax", std::move(anchorMax)},
          {"pivot", std::move(pivot)},
          {"anchoredPosition", std::move(position)},
          {"sizeDelta", std::move(size)}};
}

// The bay's bar: its own screen canvas, shown only while the vehicle stands in the bay and no panel
// is open over the level (it steps aside for the pause panel, the results and the help). The fill
// grows sideways from its left pivot as the meter animates its scale.
json progressBar(const std::string& gameManager) {
  json fill = {{"name", "Fill"},
               {"scale", v3(0, 1, 1)},
               {"components", json::array({rect({0, 0}, {1, 1}, {0, 0.5}, {0, 0}, {-8, -8}),
                                           {{"type", "Image"},
                                            {"sprite", "panel"},
                                            {"color", "#2ecc40"},
                                            {"raycastTarget", false}},
                                           {{"type", "PaletteColor"}, {"safeColor", "#56b4e9"}}})}};
  json label = {{"name", "Label"},
                {"components", json::array({rect({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}, {0, 0}),
                                            {{"type", "Text"},
                                             {"text", "0 %"},
                                             {"fontSize", 26},
                                             {"bold", true},
                                             {"raycastTarget", false}}})}};
  json frame = {{"name", "Frame"},
                {"components", json::array({rect({0.5, 0}, {0.5, 0}, {0.5, 0}, {0, 40}, {420, 44}),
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
            {{"type", "BelowPanels"}},
            {{"type", "iBar"},
             {"Bars", 2},
             {"currentBar", "./Frame/Fill"},
             {"barPercentageText", "./Frame/Label"},
             {"BarSpeed", 0.05}},
            {{"type", "ParkingProgressBar"}, {"gameManager", gameManager}, {"progressBar", "."}}})},
      {"children", json::array({frame})}};
}

json expandBay(PieceReader& r, const std::string&) {
  pf::Vec2 size = r.vec2("size", {3.6f, 5.5f}, Range::size());
  float w = size.x, l = size.y;
  float depth = r.number("sensorDepth", 1.4f, Range::size());
  if (2 * depth > l)
    r.error("sensorDepth", "sensors can reach no deeper than half the bay's length");
  std::string lineColor = r.color("lineColor", "#f2f2f2");
  // The outline is bold and sits just above painted road lines, and a translucent floor fills the
  // bay, so the bay and its green/yellow state are plain from the chase camera.
  const float line = 0.3f, thin = 0.02f, y = 0.02f;

  json bay = {
      {"name", r.string("name", "Parking Bay")},
      {"components",
       json::array({{{"type", "Parking"},
                     {"parkingProgressBar", "./Progress Bar"},
                     {"parkingImage", "./Lines"}},
                    {{"type", "ParkingOverlay"}, {"tick", "./Tick"}, {"stripes", "./Stripes"}}})}};
  if (r.has("position")) {
    pf::Vec3 p = r.vec3("position", {});
    bay["position"] = v3(p.x, p.y, p.z);
  }
  if (r.has("rotation")) {
    pf::Vec3 p = r.vec3("rotation", {});
    bay["rotation"] = v3(p.x, p.y, p.z);
  }
  if (r.has("active")) bay["active"] = r.flag("active", true);
  if (r.has("task")) {
    PieceReader t = r.object("task");
    bay["components"].push_back(level::readTask(t));
  }
  std::string gameManager = r.string("gameManager", "/GameManager");
  // Two sides and the head line; the entrance (-Z) stays open.
  json lines = {
      {"name", "Lines"},
      {"children",
       json::array({stripe("Area", v3(0, y - 0.005f, 0), v3(w, thin, l), "#ffffff38"),
                    stripe("Left", v3(-w / 2, y, 0), v3(line, thin, l), lineColor),
                    stripe("Right", v3(w / 2, y, 0), v3(line, thin, l), lineColor),
                    stripe("Head", v3(0, y, l / 2), v3(w + line, thin, line), lineColor)})}};
  bay["children"] = json::array({lines, tickShape(w, l), stripeShapes(w, l, y + 0.005f),
                                 sensor("Front Sensor", 0, l / 2 - depth / 2, w, depth),
                                 sensor("Rear Sensor", 1, -l / 2 + depth / 2, w, depth),
                                 progressBar(gameManager)});
  return bay;
}

json expandTaskList(PieceReader& r, const std::string&) {
  std::string name = r.string("name", "Task List");
  std::string dialogue = r.string("dialogue", "/Canvas/Task Dialogue");
  std::vector<std::string> tasks = r.stringList("tasks", 1, 1000);
  return {
      {"name", name},
      {"components",
       json::array({{{"type", "TaskManager"}, {"taskDialogue", dialogue}, {"taskList", tasks}}})}};
}

[[maybe_unused]] const bool parkingPiecesRegistered = [] {
  pf::SceneTemplates::define("piece:parkingBay", expandBay);
  pf::SceneTemplates::define("piece:taskList", expandTaskList);
  return true;
}();

}  // namespace
