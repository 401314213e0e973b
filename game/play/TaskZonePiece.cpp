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
#include <string>

#include "platform/engine/scene_loader.h"
#include "game/play/LevelTemplate.h"

using nlohmann::json;

namespace {

using pf::PieceReader;
using pf::Range;

json paint(const std::string& name, json position, json size, const std::string& color) {
  return {{"name", name},
          {"position", std::move(position)},
          {"components", json::array({{{"type", "MeshRenderer"},
                                       {"mesh", "box"},
                                       {"size", std::move(size)},
                                       {"color", color}}})}};
}

json expandZone(PieceReader& r, const std::string&) {
  pf::Vec3 size = r.vec3("size", {6, 3, 3}, Range::size());
  if (!r.has("task") && !r.has("onEnter"))
    r.error("a task zone needs a \"task\" or an \"onEnter\"");
  float w = size.x, h = size.y, d = size.z;

  pf::Vec3 pos = r.vec3("position", {});
  json zone = {{"name", r.string("name", "Task Zone")},
               {"position", level::vec(pos.x, pos.y, pos.z)},
               {"components", json::array()}};
  if (r.has("rotation")) {
    pf::Vec3 rot = r.vec3("rotation", {});
    zone["rotation"] = level::vec(rot.x, rot.y, rot.z);
  }
  if (r.has("active")) zone["active"] = r.flag("active", true);
  auto& comps = zone["components"];
  if (r.has("task")) {
    PieceReader t = r.object("task");
    comps.push_back(level::readTask(t));
  }
  // Authored calls are checked by the scene loader as a bound event.
  json calls = r.has("onEnter") ? r.raw("onEnter")
                                : json::array({{{"target", r.string("taskList", "../Task List")},
                                                {"op", "CompleteTask"},
                                                {"arg", {{"object", "."}}}}});
  if (!calls.is_array()) r.error("onEnter", "expected an array of calls");
  comps.push_back(
      {{"type", "TaskZone"}, {"tagName", r.string("tagName", "Car")}, {"onEnter", calls}});
  comps.push_back({{"type", "BoxCollider"},
                   {"size", level::vec(w, h, d)},
                   {"center", level::vec(0, h / 2, 0)},
                   {"isTrigger", true}});

  // A painted patch with a light border, flat on the road; it goes with the zone when it is hidden.
  std::string color = r.color("color", "#2f8fd8");
  const float edge = 0.15f, thin = 0.01f;
  zone["children"] = json::array(
      {paint("Patch", level::vec(0, 0.004f, 0), level::vec(w, thin, d), color),
       paint("Near Edge", level::vec(0, 0.008f, -d / 2), level::vec(w, thin, edge), "#f2f2f2"),
       paint("Far Edge", level::vec(0, 0.008f, d / 2), level::vec(w, thin, edge), "#f2f2f2"),
       paint("Left Edge", level::vec(-w / 2, 0.008f, 0), level::vec(edge, thin, d), "#f2f2f2"),
       paint("Right Edge", level::vec(w / 2, 0.008f, 0), level::vec(edge, thin, d), "#f2f2f2")});
  return zone;
}

[[maybe_unused]] const bool taskZoneRegistered = [] {
  pf::SceneTemplates::define("piece:taskZone", expandZone);
  return true;
}();

}  // namespace
