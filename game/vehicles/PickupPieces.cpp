// Level pieces for pickups, slow motion, spinning props and follow cameras. A level's "pieces"
// array names them by kind:
//
//   {"kind": "coins", "points": [[0, 0, -10], [0, 0, 10]], "spacing": 4}  a row along a path
//   {"kind": "coins", "center": [0, 0, 0], "radius": 8, "fromAngle": 0, "toAngle": 90, "count": 5}
//                                                                         an arc (angles from +z
//                                                                         towards +x, degrees)
//   {"kind": "pickup", "bonus": "fuel", "position": [4, 0, 10]}          fuel, boost or repair
//   {"kind": "slowMotionRamp", "position": [0, 0, 25], "rotation": [0, 90, 0],
//    "size": [4, 0.8, 7], "slowDownFactor": 0.05, "slowDownLength": 2}
//   {"kind": "spinner", "position": [10, 3, 0], "size": [2, 0.3, 0.3], "speed": 90, "axes": "y"}
//   {"kind": "followCamera", "name": "Chase Camera", "distance": 6, "height": 2}
//
// Coins stand 0.9 m above the path, spin, and are collected by the player's car ("Car"); each
// group has one coin sound beside its coins, so the sound plays out after a coin is gone. The
// ramp is a solid wedge with a slow-motion zone over its top edge and its own time manager.
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "game/play/LevelTemplate.h"
#include "platform/engine/piece_reader.h"
#include "platform/engine/scene_loader.h"
#include "platform/render/components.h"

using nlohmann::json;
using pf::PieceReader;
using pf::Range;

namespace {

json pickupVec(pf::Vec3 v) { return level::vec(v.x, v.y, v.z); }

const char* kinds[] = {"coin", "fuel", "boost", "repair"};
const char* colours[] = {"#f5c400", "#d64541", "#3498db", "#2ecc71"};

json pickupNode(const std::string& name, pf::Vec3 at, int bonus, const std::string& sound) {
  json n = level::trigger(name, pickupVec(at + pf::Vec3{0, 0.9f, 0}), level::vec(0, 0, 0),
                          level::vec(1.2f, 1.8f, 1.2f), json::array());
  json power = {{"type", "PowerUps"}, {"bonus", bonus}, {"tagName", "Car"}};
  if (!sound.empty()) power["CoinSound"] = sound;
  n["components"].push_back(power);
  n["components"].push_back({{"type", "RotateObject"}, {"speed", 120}, {"y", true}});
  // The disc stands on its edge and turns with its parent.
  json disc = level::prop("Disc", level::vec(0, 0, 0), level::vec(0, 0, 90),
                          bonus == 0 ? level::vec(0.8f, 0.12f, 0.8f) : level::vec(0.7f, 0.7f, 0.7f),
                          colours[bonus], bonus == 0 ? "cylinder" : "box", false);
  if (!disc["components"].empty()) disc["components"][0]["emission"] = 0.35f;
  n["children"] = json::array({disc});
  return n;
}

// A short burst of light where a coin was taken: it swells for a moment, then removes itself.
json sparkleNode(const std::string& name, pf::Vec3 at) {
  json flash = level::prop("Flash", level::vec(0, 0, 0), level::vec(0, 0, 0),
                           level::vec(1.0f, 1.0f, 1.0f), "#fff3a0c0", "sphere", false);
  flash["components"][0]["transparent"] = true;
  flash["components"][0]["unlit"] = true;
  flash["components"][0]["castShadows"] = false;
  json burst = {
      {"name", "Burst"},
      {"tracks", json::array({{{"property", "scale"},
                               {"ease", "out"},
                               {"keys", json::array({json::array({0, 0.3f, 0.3f, 0.3f}),
                                                     json::array({0.4f, 2.2f, 2.2f, 2.2f})})}}})}};
  return {
      {"name", name},
      {"active", false},
      {"position", pickupVec(at + pf::Vec3{0, 1.4f, 0})},
      {"components",
       json::array(
           {{{"type", "ClipPlayer"}, {"playOnActivate", "Burst"}, {"clips", json::array({burst})}},
            {{"type", "SelfDestroy"}, {"time", 0.45f}}})},
      {"children", json::array({flash})}};
}

json coinGroup(const std::string& name, const std::vector<pf::Vec3>& at) {
  json g = {{"name", name}, {"children", json::array()}};
  g["children"].push_back(
      {{"name", "Coin Sound"},
       {"components", json::array({{{"type", "SoundSource"}, {"clip", "coin"}}})}});
  for (size_t i = 0; i < at.size(); ++i) {
    std::string coin = "Coin " + std::to_string(i + 1);
    json node = pickupNode(coin, at[i], 0, "../Coin Sound");
    for (json& c : node["components"])
      if (c["type"] == "PowerUps") c["sparkle"] = "../" + coin + " Sparkle";
    g["children"].push_back(std::move(node));
    g["children"].push_back(sparkleNode(coin + " Sparkle", at[i]));
  }
  return g;
}

// Every piece may carry "kind" (read by the level that lists it).
json expandCoins(PieceReader& r, const std::string&) {
  r.allow({"kind"});
  std::string name = r.string("name", "Coins");
  std::vector<pf::Vec3> at;
  if (r.has("points")) {
    std::vector<pf::Vec3> pts = r.vec3List("points", 2, 10000);
    float spacing = r.number("spacing", 4, Range::between(0.5, 100));
    // One coin every `spacing` metres along the path, the first at its start.
    float next = 0, walked = 0;
    for (size_t i = 0; i + 1 < pts.size() && at.size() < 500; ++i) {
      pf::Vec3 a = pts[i], b = pts[i + 1];
      float len = (b - a).length();
      if (len <= 0) continue;
      for (; next <= walked + len + 1e-4f && at.size() < 500; next += spacing)
        at.push_back(a + (b - a) * ((next - walked) / len));
      walked += len;
    }
  } else if (r.has("center")) {
    pf::Vec3 c = r.vec3("center", {});
    float radius = r.number("radius", 8, Range::between(0.5, 500));
    float from = r.number("fromAngle", 0, Range::between(-3600, 3600));
    float to = r.number("toAngle", 90, Range::between(-3600, 3600));
    int n = r.integer("count", 5, Range::between(1, 200));
    for (int i = 0; r.ok() && i < n; ++i) {
      float t = n == 1 ? 0.5f : float(i) / float(n - 1);
      float a = (from + (to - from) * t) * pf::kDeg2Rad;
      at.push_back(c + pf::Vec3{std::sin(a) * radius, 0, std::cos(a) * radius});
    }
  } else {
    r.error("coins need \"points\" (a row) or \"center\" (an arc)");
  }
  if (!r.ok()) return json();
  return coinGroup(name, at);
}

json expandPickup(PieceReader& r, const std::string&) {
  r.allow({"kind"});
  std::string name = r.string("name", "Pickup");
  std::string bonus = r.oneOf("bonus", "coin", {"coin", "fuel", "boost", "repair"});
  pf::Vec3 pos = r.vec3("position", {});
  if (!r.ok()) return json();
  int k = 0;
  for (int i = 0; i < 4; ++i)
    if (bonus == kinds[i]) k = i;
  return pickupNode(name, pos, k, "");
}

json expandRamp(PieceReader& r, const std::string&) {
  r.allow({"kind"});
  std::string name = r.string("name", "Slow Motion Ramp");
  pf::Vec3 pos = r.vec3("position", {}), rot = r.vec3("rotation", {});
  pf::Vec3 size = r.vec3("size", {4, 0.8f, 7}, Range::size());
  if (r.has("size") && r.ok() && !(size.x > 0.5f && size.y > 0.05f && size.z > size.y))
    r.error("size", "must be wider than 0.5 m, higher than 0.05 m and longer than high");
  float factor = r.number("slowDownFactor", 0.05f, Range::between(0.01, 1));
  float length = r.number("slowDownLength", 2, Range::between(0, 30));
  if (!r.ok()) return json();
  // A tilted slab: its top surface rises from the ground at the near end to `height` at the far
  // end (+z of the piece).
  float pitch = std::atan2(size.y, size.z);
  float slabLen = std::sqrt(size.y * size.y + size.z * size.z);
  const float thick = 0.3f;
  pf::Vec3 centre{0, size.y / 2 - std::cos(pitch) * thick / 2,
                  size.z / 2 + std::sin(pitch) * thick / 2};
  json ramp = {
      {"name", name},
      {"position", pickupVec(pos)},
      {"rotation", pickupVec(rot)},
      {"children", json::array()}};
  ramp["children"].push_back({{"name", "Time Manager"},
                              {"components", json::array({{{"type", "TimeManager"},
                                                           {"SlowDownFactor", factor},
                                                           {"SlowDownLength", length}}})}});
  ramp["children"].push_back(
      level::prop("Slab", pickupVec(centre), level::vec(-pitch * pf::kRad2Deg, 0, 0),
                  level::vec(size.x, thick, slabLen), "#e67e22", "box", true));
  // Stripes on the slab say what it is.
  for (int i = 0; i < 3; ++i) {
    float t = (i + 1) / 4.0f;
    ramp["children"].push_back(level::prop(
        "Stripe " + std::to_string(i + 1), level::vec(0, size.y * t + 0.02f, size.z * t),
        level::vec(-pitch * pf::kRad2Deg, 0, 0), level::vec(size.x * 0.9f, 0.02f, 0.35f), "#f4f4f4",
        "box", false));
  }
  // The zone over the top edge: the car is in the air when it enters.
  ramp["children"].push_back(
      level::trigger("Slow Motion Zone", level::vec(0, size.y + 1.2f, size.z + 1.0f),
                     level::vec(0, 0, 0), level::vec(size.x + 1, 2.4f, 2.0f),
                     json::array({{{"type", "ShowMotion"}, {"timeManager", "../Time Manager"}}})));
  return ramp;
}

json expandSpinner(PieceReader& r, const std::string&) {
  r.allow({"kind"});
  std::string name = r.string("name", "Spinner");
  pf::Vec3 pos = r.vec3("position", {}), rot = r.vec3("rotation", {});
  pf::Vec3 size = r.vec3("size", {2, 0.3f, 0.3f}, Range::size());
  float speed = r.number("speed", 90, Range::between(-3600, 3600));
  std::string axes = r.string("axes", "y");
  if (axes.empty() || axes.find_first_not_of("xyz") != std::string::npos)
    r.error("axes", "must be letters of \"xyz\"");
  std::string color = r.color("color", "#c0392b");
  std::string mesh = r.string("mesh", "box");
  if (!pf::meshKindByName(mesh)) r.error("mesh", "unknown mesh '" + mesh + "'");
  if (!r.ok()) return json();
  json n = level::prop(name, pickupVec(pos), pickupVec(rot), pickupVec(size), color, mesh, false);
  n["components"].push_back({{"type", "ObjectRotation"},
                             {"speed", speed},
                             {"x", axes.find('x') != std::string::npos},
                             {"y", axes.find('y') != std::string::npos},
                             {"z", axes.find('z') != std::string::npos}});
  return n;
}

json expandFollowCamera(PieceReader& r, const std::string&) {
  r.allow({"kind"});
  std::string name = r.string("name", "Chase Camera");
  bool active = r.flag("active", false);
  pf::Vec3 pos = r.vec3("position", {});
  float distance = r.number("distance", 6, Range::between(1, 100));
  float height = r.number("height", 1.5f, Range::between(-10, 50));
  if (!r.ok()) return json();
  return {{"name", name},
          {"active", active},
          {"position", pickupVec(pos)},
          {"components", json::array({{{"type", "Camera"}, {"fieldOfView", 60}, {"depth", 2}},
                                      {{"type", "SmoothFollowCSharp"},
                                       {"GameManagerScript", "/GameManager"},
                                       {"distance", distance},
                                       {"height", height}}})}};
}

[[maybe_unused]] const bool pickupPiecesRegistered = [] {
  pf::SceneTemplates::define("piece:coins", expandCoins);
  pf::SceneTemplates::define("piece:pickup", expandPickup);
  pf::SceneTemplates::define("piece:slowMotionRamp", expandRamp);
  pf::SceneTemplates::define("piece:spinner", expandSpinner);
  pf::SceneTemplates::define("piece:followCamera", expandFollowCamera);
  return true;
}();

}  // namespace
