// Level pieces for checkpoints, the finish line, game-over zones and hurdles. A level's "pieces"
// array names them by kind; each expands to a plain object node here:
//
//   {"kind": "checkpoint", "gates": [{"position": [0, 0, 40]}, {"position": [12, 0, 80],
//   "rotation": [0, 30, 0]}]}
//   {"kind": "checkpoint", "position": [0, 0, 40]}              one gate below an authored counter
//   {"kind": "finishLine", "position": [0, 0, 120], "size": [8, 3, 1]}
//   {"kind": "gameOverZone", "look": "water", "position": [30, -0.5, 60], "size": [20, 1, 40]}
//   {"kind": "hurdle", "look": "cone", "position": [2, 0, 30]}  cone, barrel or barrier
//   {"kind": "movingHurdle", "look": "barrier", "from": [-5, 0, 10], "to": [5, 0, 10],
//    "seconds": 3, "pause": 1}
//       a hurdle that shuttles from one point to the other and back for as long as the level
//       runs: it waits "pause" seconds at each end and takes "seconds" for each way, so one round
//       lasts 2 x (seconds + pause), starting at "from" when the level starts. The round is a
//       looping clip "Patrol" on the hurdle, so whoever needs to time a crossing reads the clip.
//
// Every piece takes "name", "position", "rotation" and, where it has a volume, "size" (full
// extents, metres, centred on "position"). The finish line takes "gameManager", the path of the
// play controller (default "/GameManager").
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "game/play/LevelTemplate.h"
#include "platform/engine/scene_loader.h"

using nlohmann::json;

namespace {

using pf::PieceReader;
using pf::Range;

json v(pf::Vec3 p) { return level::vec(p.x, p.y, p.z); }

json tagged(json n, const char* tag) {
  n["tag"] = tag;
  return n;
}

// A gate: the trigger, with two posts and a banner below it so collecting it hides them too.
json checkpointGate(PieceReader& r, const std::string& defName) {
  std::string name = r.string("name", defName);
  pf::Vec3 pos = r.vec3("position", {}), rot = r.vec3("rotation", {});
  pf::Vec3 size = r.vec3("size", {8, 3, 1}, Range::size());
  json out = level::trigger(name, v(pos), v(rot), v(size), json::array({{{"type", "CheckPoint"}}}));
  float w = size.x, h = size.y;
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

json expandCheckpoint(PieceReader& r, const std::string&) {
  if (!r.has("gates")) return checkpointGate(r, "CheckPoint");
  json out = {{"name", r.string("name", "CheckPoints")},
              {"position", v(r.vec3("position", {}))},
              {"rotation", v(r.vec3("rotation", {}))},
              {"components", json::array({{{"type", "CheckPointManager"}}})},
              {"children", json::array()}};
  r.list(
      "gates",
      [&](PieceReader& g, size_t i) {
        out["children"].push_back(checkpointGate(g, "CheckPoint " + std::to_string(i + 1)));
      },
      1, 1000);
  return out;
}

json expandFinishLine(PieceReader& r, const std::string&) {
  std::string name = r.string("name", "FinishLine");
  pf::Vec3 pos = r.vec3("position", {}), rot = r.vec3("rotation", {});
  pf::Vec3 size = r.vec3("size", {8, 3, 1}, Range::size());
  json comps = json::array(
      {{{"type", "FinishLine"}, {"gameManager", r.string("gameManager", "/GameManager")}}});
  json out = level::trigger(name, v(pos), v(rot), v(size), comps);
  // A chequered strip on the ground under the line.
  out["children"] = json::array(
      {level::prop("Strip", level::vec(0, 0.01f, 0), level::vec(0, 0, 0),
                   level::vec(size.x, 0.02f, 1.2f), "#ffffff", "box", false, "checker")});
  return out;
}

json expandGameOverZone(PieceReader& r, const std::string&) {
  std::string look = r.oneOf("look", "offMap", {"water", "offMap"});
  std::string name = r.string("name", look == "water" ? "Water" : "OffMap");
  pf::Vec3 pos = r.vec3("position", {}), rot = r.vec3("rotation", {});
  pf::Vec3 size = r.vec3("size", {20, 1, 20}, Range::size());
  json out = tagged(level::trigger(name, v(pos), v(rot), v(size), json::array()), "GameOver");
  // Water shows as a surface at the top of the zone; off-map zones are invisible.
  if (look == "water") {
    float top = size.y / 2;
    // The water lies level with the road, so a car rolls out over it on its wheels: the zone
    // reaches above the surface and catches the car's body as soon as it is over the water.
    out["children"] = json::array(
        {level::prop("Surface", level::vec(0, top, 0), level::vec(0, 0, 0),
                     level::vec(size.x, 0, size.z), "#1f6fa8", "plane", false),
         tagged(level::trigger("Above Surface", level::vec(0, top + 0.75f, 0), level::vec(0, 0, 0),
                               level::vec(size.x, 1.5f, size.z), json::array()),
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

json expandHurdle(PieceReader& r, const std::string&) {
  std::string look = r.oneOf("look", "cone", {"cone", "barrel", "barrier"});
  auto it = hurdleLooks().find(look);
  const char* defName = look == "cone" ? "Cone" : look == "barrel" ? "Barrel" : "Barrier";
  const char* mesh = look == "cone" ? "cone" : look == "barrel" ? "cylinder" : "barrier";
  std::string name = r.string("name", defName);
  pf::Vec3 pos = r.vec3("position", {}), rot = r.vec3("rotation", {});
  json out = tagged(
      level::prop(name, v(pos), v(rot), it->second.size, it->second.white, mesh, true), "Hurdle");
  out["components"].push_back(
      {{"type", "Hurdle"}, {"whiteMaterial", it->second.white}, {"redMaterial", it->second.red}});
  return out;
}

// Loose bits spilt on the road beside a hurdle; the first car through sweeps them away.
json expandDebris(PieceReader& r, const std::string&) {
  r.require({"position"});
  std::string name = r.string("name", "Debris");
  pf::Vec3 pos = r.vec3("position", {});
  float radius = r.number("radius", 1.2f, Range::between(0.3f, 5));
  std::string color = r.color("color", "#e8731c");
  if (!r.ok()) return {};
  json out = level::trigger(name, level::vec(pos.x, pos.y + 0.5f, pos.z), level::vec(0, 0, 0),
                            level::vec(2 * radius, 1, 2 * radius),
                            json::array({{{"type", "DestroyObject"}, {"tagName", "Car"}}}));
  out["children"] = json::array();
  // A fixed scatter, so the level looks the same every time.
  const float bits[][3] = {{0.2f, 0.1f, 30},   {-0.5f, 0.4f, 75}, {0.7f, -0.3f, 10},
                           {-0.2f, -0.7f, 55}, {0.45f, 0.65f, 5}, {-0.8f, -0.1f, 80}};
  for (const auto& b : bits)
    out["children"].push_back(level::prop("Bit", level::vec(b[0] * radius, -0.45f, b[1] * radius),
                                          level::vec(0, b[2], 0), level::vec(0.3f, 0.1f, 0.18f),
                                          color, "box", false));
  return out;
}

// The shuttle is a plain hurdle riding a looping clip; its track is painted on the ground so the
// player sees where it goes before it gets there.
json expandMovingHurdle(PieceReader& r, const std::string&) {
  r.require({"from", "to"});
  std::string look = r.oneOf("look", "barrier", {"cone", "barrel", "barrier"});
  auto it = hurdleLooks().find(look);
  const char* mesh = look == "cone" ? "cone" : look == "barrel" ? "cylinder" : "barrier";
  std::string name = r.string("name", "Moving Hurdle");
  pf::Vec3 from = r.vec3("from", {}), to = r.vec3("to", {});
  pf::Vec3 rot = r.vec3("rotation", {});
  float seconds = r.number("seconds", 3, Range::between(0.5f, 60));
  float pause = r.number("pause", 1, Range::between(0, 30));
  float round = 2 * (seconds + pause);
  if ((to - from).length() < 0.5f) r.error("to", "must lie at least 0.5 m from \"from\"");
  if (!r.ok()) return {};
  auto key = [](float t, pf::Vec3 p) { return json::array({t, p.x, p.y, p.z}); };
  json patrol = {
      {"name", "Patrol"},
      {"length", round},
      {"loop", true},
      {"tracks",
       json::array({{{"property", "position"},
                     {"ease", "smooth"},
                     {"keys", json::array({key(0, from), key(pause, from), key(pause + seconds, to),
                                           key(2 * pause + seconds, to), key(round, from)})}}})}};
  json cart =
      tagged(level::prop("Hurdle", v(from), v(rot), it->second.size, it->second.white, mesh, true),
             "Hurdle");
  cart["components"].push_back(
      {{"type", "Hurdle"}, {"whiteMaterial", it->second.white}, {"redMaterial", it->second.red}});
  cart["components"].push_back(
      {{"type", "ClipPlayer"}, {"playOnActivate", "Patrol"}, {"clips", json::array({patrol})}});
  pf::Vec3 mid = (from + to) * 0.5f, d = to - from;
  float yaw = std::atan2(d.x, d.z) * 57.29578f;
  json track =
      level::prop("Track", level::vec(mid.x, 0.011f, mid.z), level::vec(0, yaw, 0),
                  level::vec(1.1f, 0.01f, d.length() + 1.0f), "#f5c400", "box", false, "stripes");
  return {{"name", name}, {"children", json::array({track, cart})}};
}

[[maybe_unused]] const bool hazardPiecesRegistered = [] {
  pf::SceneTemplates::define("piece:movingHurdle", expandMovingHurdle);
  pf::SceneTemplates::define("piece:checkpoint", expandCheckpoint);
  pf::SceneTemplates::define("piece:finishLine", expandFinishLine);
  pf::SceneTemplates::define("piece:gameOverZone", expandGameOverZone);
  pf::SceneTemplates::define("piece:hurdle", expandHurdle);
  pf::SceneTemplates::define("piece:debris", expandDebris);
  return true;
}();

}  // namespace
