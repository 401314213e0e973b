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
#include <set>
#include <string>

#include "platform/engine/scene_loader.h"
#include "play/LevelTemplate.h"

using nlohmann::json;

namespace {

// Keys that checkKeys accepts for every kind of piece, so each expander lists just the keys it
// adds itself.
const std::set<std::string> kCommon = {"template", "kind", "name", "position", "rotation"};

// Stops at the first key that is in neither set and names it in the error, so a misspelt
// "spaceing" is reported instead of quietly leaving "spacing" at its default.
bool checkKeys(const json& node, const std::set<std::string>& own, std::string& error) {
  for (auto& [k, v] : node.items())
    if (!kCommon.count(k) && !own.count(k)) {
      error = "unknown key '" + k + "'";
      return false;
    }
  return true;
}

// Has to pass before v3 is called: v3 indexes three elements and converts them without any check
// of its own.
bool isVec3(const json& j) {
  return j.is_array() && j.size() == 3 && j[0].is_number() && j[1].is_number() && j[2].is_number();
}
pf::Vec3 v3(const json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()}; }
json js(pf::Vec3 v) { return level::vec(v.x, v.y, v.z); }

// A number in [lo, hi], or the fallback when absent.
bool number(const json& node, const char* key, float fallback, float lo, float hi, float& out,
            std::string& error) {
  // The fallback is stored before any check, so out holds a defined value even when the function
  // returns false.
  out = fallback;
  if (!node.contains(key)) return true;
  const json& v = node[key];
  // The range test is written as a negated "inside" test, so a NaN, which fails both comparisons,
  // is rejected too. Both limits are allowed values.
  if (!v.is_number() || !(v.get<float>() >= lo && v.get<float>() <= hi)) {
    error = std::string("\"") + key + "\" must be a number from " + std::to_string(lo) + " to " +
            std::to_string(hi);
    return false;
  }
  out = v.get<float>();
  return true;
}

// An absent key gives the zero vector. A malformed one gives a null value and sets error, so
// callers have to look at error rather than at the result.
json pose(const json& node, const char* key, std::string& error) {
  if (!node.contains(key)) return level::vec(0, 0, 0);
  if (!isVec3(node[key])) {
    error = std::string("\"") + key + "\" must be [x, y, z]";
    return {};
  }
  return node[key];
}

// The index in this array is the bonus number handed to PowerUps, and it also picks the entry in
// colours. The two arrays must keep the same order and length.
const char* kinds[] = {"coin", "fuel", "boost", "repair"};
const char* colours[] = {"#f5c400", "#d64541", "#3498db", "#2ecc71"};

// The given point is at ground level. Raising it by 0.9 m, half the trigger's 1.8 m height, makes
// the box reach from the ground up to 1.8 m.
json pickupNode(const std::string& name, pf::Vec3 at, int bonus, const std::string& sound) {
  json n = level::trigger(name, js(at + pf::Vec3{0, 0.9f, 0}), level::vec(0, 0, 0),
                          level::vec(1.2f, 1.8f, 1.2f), json::array());
  json power = {{"type", "PowerUps"}, {"bonus", bonus}, {"tagName", "Car"}};
  // With an empty sound the CoinSound field is left out altogether; single pickups take this way,
  // while coins in a group pass a path.
  if (!sound.empty()) power["CoinSound"] = sound;
  n["components"].push_back(power);
  n["components"].push_back({{"type", "RotateObject"}, {"speed", 120}, {"y", true}});
  // The disc stands on its edge and turns with its parent.
  json disc = level::prop("Disc", level::vec(0, 0, 0), level::vec(0, 0, 90),
                          bonus == 0 ? level::vec(0.8f, 0.12f, 0.8f) : level::vec(0.7f, 0.7f, 0.7f),
                          colours[bonus], bonus == 0 ? "cylinder" : "box", false);
  // The emission belongs to the prop's first component. The check matters because indexing an
  // empty JSON array here would add a new component holding nothing but the emission.
  if (!disc["components"].empty()) disc["components"][0]["emission"] = 0.35f;
  n["children"] = json::array({disc});
  return n;
}

// Builds one parent with the sound as its first child and the coins after it. Each coin finds the
// sound by the relative path "../Coin Sound", so the child's name and that path must change
// together. Coin positions are used as given, since the group sets no position of its own.
json coinGroup(const json& node, std::vector<pf::Vec3> at) {
  json g = {{"name", node.value("name", std::string("Coins"))}, {"children", json::array()}};
  g["children"].push_back(
      {{"name", "Coin Sound"},
       {"components", json::array({{{"type", "SoundSource"}, {"clip", "coin"}}})}});
  for (size_t i = 0; i < at.size(); ++i)
    g["children"].push_back(pickupNode("Coin " + std::to_string(i + 1), at[i], 0, "../Coin Sound"));
  return g;
}

json expandCoins(const json& node, const std::string&, std::string& error) {
  if (!checkKeys(node, {"points", "spacing", "center", "radius", "fromAngle", "toAngle", "count"},
                 error))
    return {};
  std::vector<pf::Vec3> at;
  // "points" is tested first, so a piece that has both "points" and "center" becomes a row and its
  // arc keys have no effect.
  if (node.contains("points")) {
    const json& pts = node["points"];
    if (!pts.is_array() || pts.size() < 2) {
      error = "\"points\" must be a path of two or more [x, y, z]";
      return {};
    }
    for (auto& p : pts)
      if (!isVec3(p)) {
        error = "\"points\" must be a path of two or more [x, y, z]";
        return {};
      }
    float spacing;
    if (!number(node, "spacing", 4, 0.5f, 100, spacing, error)) return {};
    // One coin every `spacing` metres along the path, the first at its start.
    float next = 0, walked = 0;
    // next is the distance along the whole path of the coming coin, walked the length of the legs
    // already done. Both carry over corners: with two legs of 10 m and spacing 4, coins fall at 0,
    // 4 and 8 on the first leg, and the one at 12 lands 2 m into the second. At 500 coins the row
    // ends without an error.
    for (size_t i = 0; i + 1 < pts.size() && at.size() < 500; ++i) {
      pf::Vec3 a = v3(pts[i]), b = v3(pts[i + 1]);
      float len = (b - a).length();
      // A repeated point makes a leg of length zero, which would divide by zero below.
      if (len <= 0) continue;
      // The small tolerance keeps the last coin when rounding puts it just past the end. A 20 m
      // path with spacing 4 gets six coins, at 0, 4, 8, 12, 16 and 20.
      for (; next <= walked + len + 1e-4f && at.size() < 500; next += spacing)
        at.push_back(a + (b - a) * ((next - walked) / len));
      walked += len;
    }
  } else if (node.contains("center")) {
    if (!isVec3(node["center"])) {
      error = "\"center\" must be [x, y, z]";
      return {};
    }
    float radius, from, to, count;
    if (!number(node, "radius", 8, 0.5f, 500, radius, error) ||
        !number(node, "fromAngle", 0, -3600, 3600, from, error) ||
        !number(node, "toAngle", 90, -3600, 3600, to, error) ||
        !number(node, "count", 5, 1, 200, count, error))
      return {};
    pf::Vec3 c = v3(node["center"]);
    // The count is read as a float and cut down, so 5.9 gives 5 coins. Its lower limit of 1 keeps
    // n from being zero.
    int n = int(count);
    for (int i = 0; i < n; ++i) {
      // Both ends of the arc get a coin: 0 to 90 degrees with 5 coins gives steps of 22.5. A
      // single coin goes to the middle, which also avoids dividing by zero. From 0 to 360 the
      // first and last coin share one spot, so a ring of 8 should end at 315.
      float t = n == 1 ? 0.5f : float(i) / float(n - 1);
      float a = (from + (to - from) * t) * pf::kDeg2Rad;
      // Sine goes to x and cosine to z, so angle 0 points along +z and 90 along +x. With radius 8
      // around the origin the arc runs from (0, 0, 8) to (8, 0, 0).
      at.push_back(c + pf::Vec3{std::sin(a) * radius, 0, std::cos(a) * radius});
    }
  } else {
    error = "coins need \"points\" (a row) or \"center\" (an arc)";
    return {};
  }
  return coinGroup(node, at);
}

json expandPickup(const json& node, const std::string&, std::string& error) {
  if (!checkKeys(node, {"bonus"}, error)) return {};
  std::string bonus = node.value("bonus", std::string("coin"));
  // Stays -1 when no name matches, which is how an unknown bonus is told from "coin" at index 0.
  int k = -1;
  for (int i = 0; i < 4; ++i)
    if (bonus == kinds[i]) k = i;
  if (k < 0) {
    error = "\"bonus\" must be coin, fuel, boost or repair";
    return {};
  }
  json pos = pose(node, "position", error);
  // pose reports failure through error alone, so this test relies on error being empty when the
  // expander is called.
  if (!error.empty()) return {};
  json n = pickupNode(node.value("name", std::string("Pickup")), v3(pos), k, "");
  return n;
}

// Children are placed in the ramp's own frame, with the near edge at z = 0, and the parent carries
// position and rotation. With the default size the slow-motion zone covers z from 7 to 9 and
// heights from 0.8 to 3.2, so it begins right at the top edge.
json expandRamp(const json& node, const std::string&, std::string& error) {
  if (!checkKeys(node, {"size", "slowDownFactor", "slowDownLength"}, error)) return {};
  json pos = pose(node, "position", error), rot = pose(node, "rotation", error);
  if (!error.empty()) return {};
  pf::Vec3 size{4, 0.8f, 7};
  if (node.contains("size")) {
    if (!isVec3(node["size"])) {
      error = "\"size\" must be [width, height, length]";
      return {};
    }
    size = v3(node["size"]);
    // Keeping the length greater than the height holds the slope below 45 degrees.
    if (!(size.x > 0.5f && size.y > 0.05f && size.z > size.y)) {
      error = "\"size\" must be wider than 0.5 m, higher than 0.05 m and longer than high";
      return {};
    }
  }
  float factor, length;
  if (!number(node, "slowDownFactor", 0.05f, 0.01f, 1, factor, error) ||
      !number(node, "slowDownLength", 2, 0, 30, length, error))
    return {};
  // A tilted slab: its top surface rises from the ground at the near end to `height` at the far
  // end (+z of the piece).
  float pitch = std::atan2(size.y, size.z);
  float slabLen = std::sqrt(size.y * size.y + size.z * size.z);
  const float thick = 0.3f;
  // Starts from the midpoint of the top surface and moves half the thickness down, square to the
  // slope. Without this shift the surface would stand 0.15 m too high. The default size gives
  // about y = 0.25, z = 3.52.
  pf::Vec3 centre{0, size.y / 2 - std::cos(pitch) * thick / 2,
                  size.z / 2 + std::sin(pitch) * thick / 2};
  json ramp = {{"name", node.value("name", std::string("Slow Motion Ramp"))},
               {"position", pos},
               {"rotation", rot},
               {"children", json::array()}};
  // The zone refers to this child as "../Time Manager", so the name must stay the same in both
  // places.
  ramp["children"].push_back({{"name", "Time Manager"},
                              {"components", json::array({{{"type", "TimeManager"},
                                                           {"SlowDownFactor", factor},
                                                           {"SlowDownLength", length}}})}});
  // The pitch is negated so that the +z end goes up, and converted because the rotation is given
  // in degrees.
  ramp["children"].push_back(
      level::prop("Slab", js(centre), level::vec(-pitch * pf::kRad2Deg, 0, 0),
                  level::vec(size.x, thick, slabLen), "#e67e22", "box", true));
  // Stripes on the slab say what it is.
  for (int i = 0; i < 3; ++i) {
    // Gives 0.25, 0.5 and 0.75 of the way up. Each stripe is 0.02 m thick and its centre is raised
    // by 0.02 m, which leaves its underside just clear of the slab, so the two faces don't
    // coincide.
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

json expandSpinner(const json& node, const std::string&, std::string& error) {
  if (!checkKeys(node, {"size", "speed", "axes", "color", "mesh"}, error)) return {};
  json pos = pose(node, "position", error), rot = pose(node, "rotation", error);
  if (!error.empty()) return {};
  json size = node.value("size", level::vec(2, 0.3f, 0.3f));
  if (!isVec3(size)) {
    error = "\"size\" must be [x, y, z]";
    return {};
  }
  float speed;
  if (!number(node, "speed", 90, -3600, 3600, speed, error)) return {};
  std::string axes = node.value("axes", std::string("y"));
  // Order and repeats don't matter, since each letter is just looked up later: "xz" sets x and z
  // and leaves y false. An empty string is refused, as it would select no axis.
  if (axes.empty() || axes.find_first_not_of("xyz") != std::string::npos) {
    error = "\"axes\" must be letters of \"xyz\"";
    return {};
  }
  json n = level::prop(node.value("name", std::string("Spinner")), pos, rot, size,
                       node.value("color", std::string("#c0392b")),
                       node.value("mesh", std::string("box")), false);
  n["components"].push_back({{"type", "ObjectRotation"},
                             {"speed", speed},
                             {"x", axes.find('x') != std::string::npos},
                             {"y", axes.find('y') != std::string::npos},
                             {"z", axes.find('z') != std::string::npos}});
  return n;
}

json expandFollowCamera(const json& node, const std::string&, std::string& error) {
  if (!checkKeys(node, {"distance", "height", "active"}, error)) return {};
  float distance, height;
  if (!number(node, "distance", 6, 1, 100, distance, error) ||
      !number(node, "height", 1.5f, -10, 50, height, error))
    return {};
  // The camera is inactive unless the piece says otherwise. A malformed position is reported
  // through error while the node is still built, so error has to be checked here as well.
  return {{"name", node.value("name", std::string("Chase Camera"))},
          {"active", node.value("active", false)},
          {"position", pose(node, "position", error)},
          {"components", json::array({{{"type", "Camera"}, {"fieldOfView", 60}, {"depth", 2}},
                                      {{"type", "SmoothFollowCSharp"},
                                       {"GameManagerScript", "/GameManager"},
                                       {"distance", distance},
                                       {"height", height}}})}};
}

// The initialiser runs during static initialisation and registers the expanders; the variable
// exists just to trigger it. A new kind needs its own line here, under "piece:" followed by the
// kind's name.
[[maybe_unused]] const bool registered = [] {
  pf::SceneTemplates::add("piece:coins", expandCoins);
  pf::SceneTemplates::add("piece:pickup", expandPickup);
  pf::SceneTemplates::add("piece:slowMotionRamp", expandRamp);
  pf::SceneTemplates::add("piece:spinner", expandSpinner);
  pf::SceneTemplates::add("piece:followCamera", expandFollowCamera);
  return true;
}();

}  // namespace
