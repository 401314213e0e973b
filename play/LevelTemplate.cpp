#include "play/LevelTemplate.h"

#include <cmath>

#include "platform/engine/registry.h"
#include "platform/scene/scene_loader.h"

using nlohmann::json;

namespace level {

json vec(float x, float y, float z) { return json::array({x, y, z}); }

namespace {
bool has(const char* cls) { return pf::Registry::find(cls) != nullptr; }

// Engine parts are added only once their classes exist, so levels load at every stage of the build.
void addLook(json& node, const json& size, const std::string& color, const std::string& mesh,
             const std::string& texture) {
  if (!has("MeshRenderer")) return;
  json r = {{"type", "MeshRenderer"}, {"mesh", mesh}, {"size", size}, {"color", color}};
  if (!texture.empty()) r["texture"] = texture;
  node["components"].push_back(r);
}
void addCollider(json& node, const json& size, bool trigger) {
  if (!has("BoxCollider")) return;
  json c = {{"type", "BoxCollider"}, {"size", size}};
  if (trigger) c["isTrigger"] = true;
  node["components"].push_back(c);
}
}  // namespace

json prop(const std::string& name, const json& position, const json& rotation, const json& size,
          const std::string& color, const std::string& mesh, bool solid, const std::string& texture) {
  json n = {{"name", name}, {"position", position}, {"rotation", rotation}, {"components", json::array()}};
  addLook(n, size, color, mesh, texture);
  if (solid) addCollider(n, size, false);
  return n;
}

json trigger(const std::string& name, const json& position, const json& rotation, const json& size,
             json components) {
  json n = {{"name", name}, {"position", position}, {"rotation", rotation}, {"components", std::move(components)}};
  addCollider(n, size, true);
  return n;
}

json need(const json& node, const char* key, std::string& err) {
  if (!node.contains(key)) {
    if (err.empty()) err = std::string("missing \"") + key + "\"";
    return json();
  }
  return node[key];
}

namespace {

bool isVec3(const json& j) { return j.is_array() && j.size() == 3 && j[0].is_number() && j[1].is_number() && j[2].is_number(); }

// A straight run from "from" to "to" (ground level), of a given height and thickness.
json run(const std::string& name, const json& node, float height, float thick, float lift, const std::string& color,
         const std::string& mesh, bool solid, std::string& err) {
  json a = need(node, "from", err), b = need(node, "to", err);
  if (!err.empty()) return json();
  if (!isVec3(a) || !isVec3(b)) {
    err = "\"from\" and \"to\" must be [x, y, z]";
    return json();
  }
  float dx = b[0].get<float>() - a[0].get<float>(), dz = b[2].get<float>() - a[2].get<float>();
  float len = std::sqrt(dx * dx + dz * dz);
  if (len < 0.01f) {
    err = "\"from\" and \"to\" are the same point";
    return json();
  }
  float yaw = std::atan2(dx, dz) * 57.2957795f;
  float y = a[1].get<float>() + lift + height / 2;
  json pos = vec((a[0].get<float>() + b[0].get<float>()) / 2, y, (a[2].get<float>() + b[2].get<float>()) / 2);
  return prop(name, pos, vec(0, yaw, 0), vec(node.value("thickness", thick), height, len),
              node.value("color", color), mesh, solid);
}

void registerBasicPieces() {
  pf::SceneTemplates::add("piece:wall", [](const json& n, const std::string&, std::string& err) {
    return run(n.value("name", "Wall"), n, n.value("height", 1.4f), 0.4f, 0, "#b8b2a6", "box", true, err);
  });
  pf::SceneTemplates::add("piece:kerb", [](const json& n, const std::string&, std::string& err) {
    return run(n.value("name", "Kerb"), n, 0.18f, 0.35f, 0, "#d9d4c7", "box", true, err);
  });
  pf::SceneTemplates::add("piece:line", [](const json& n, const std::string&, std::string& err) {
    return run(n.value("name", "Line"), n, 0.01f, n.value("width", 0.15f), 0.005f, n.value("color", "#f2f2f2"), "box",
               false, err);
  });
  pf::SceneTemplates::add("piece:box", [](const json& n, const std::string&, std::string& err) {
    json pos = need(n, "position", err), size = need(n, "size", err);
    if (!err.empty()) return json();
    return prop(n.value("name", "Box"), pos, n.value("rotation", vec(0, 0, 0)), size, n.value("color", "#8a8f98"),
                n.value("mesh", "box"), n.value("solid", true), n.value("texture", ""));
  });
  pf::SceneTemplates::add("piece:pillar", [](const json& n, const std::string&, std::string& err) {
    json pos = need(n, "position", err);
    if (!err.empty()) return json();
    float h = n.value("height", 3.0f);
    json p = vec(pos[0].get<float>(), pos[1].get<float>() + h / 2, pos[2].get<float>());
    return prop(n.value("name", "Pillar"), p, vec(0, 0, 0), vec(0.6f, h, 0.6f), n.value("color", "#9c9c9c"), "box", true);
  });
}

const char* const kLevelKeys[] = {"template", "name", "levelNo", "time", "earning", "health", "ground",
                                  "spawn", "cameraTarget", "route", "reverse", "pieces"};

json expandLevel(const json& n, const std::string&, std::string& err) {
  for (auto& [k, v] : n.items()) {
    bool ok = false;
    for (const char* kk : kLevelKeys) ok |= k == kk;
    if (!ok) {
      err = "unknown level key '" + k + "'";
      return json();
    }
  }
  int no = n.value("levelNo", 0);
  if (no < 1) {
    err = "\"levelNo\" must be 1 or more";
    return json();
  }
  json spawn = n.value("spawn", json::object());
  json ground = n.value("ground", json::object());
  json gsize = ground.value("size", json::array({60, 60}));
  float gw = gsize[0].get<float>(), gd = gsize[1].get<float>();
  json level = {{"name", n.value("name", "Level " + std::to_string(no))},
                {"active", false},
                {"components",
                 json::array({{{"type", "LevelManager"},
                               {"levelNo", no},
                               {"levelTotalTime", n.value("time", 120.0f)},
                               {"levelClearEarning", n.value("earning", 100)},
                               {"playerTotalHealth", n.value("health", 3)},
                               {"spawnPoint", "./Spawn Point"},
                               {"levelCameraTarget", "./Camera Target"}}})},
                {"children", json::array()}};
  if (n.contains("route") && pf::Registry::find("Autopilot"))
    level["components"].push_back(
        {{"type", "Autopilot"}, {"route", n["route"]}, {"reverse", n.value("reverse", false)}});
  auto& kids = level["children"];
  kids.push_back(prop("Ground", vec(0, -0.25f, 0), vec(0, 0, 0), vec(gw, 0.5f, gd), ground.value("color", "#5b5f66"),
                      "box", true, ground.value("texture", "asphalt")));
  kids.push_back({{"name", "Spawn Point"},
                  {"position", spawn.value("position", vec(0, 0.5f, 0))},
                  {"rotation", spawn.value("rotation", vec(0, 0, 0))}});
  kids.push_back({{"name", "Camera Target"}, {"position", n.value("cameraTarget", vec(0, 0, 0))}});
  json pieces = json::array();
  if (n.contains("pieces")) {
    if (!n["pieces"].is_array()) {
      err = "\"pieces\" must be an array";
      return json();
    }
    for (auto& p : n["pieces"]) {
      if (!p.is_object() || !p.contains("kind") || !p["kind"].is_string()) {
        err = "every piece needs a \"kind\"";
        return json();
      }
      json node = p;
      node.erase("kind");
      node["template"] = "piece:" + p["kind"].get<std::string>();
      pieces.push_back(node);
    }
  }
  kids.push_back({{"name", "Pieces"}, {"children", pieces}});
  return level;
}

}  // namespace

}  // namespace level

namespace {
const bool registered = [] {
  level::registerBasicPieces();
  pf::SceneTemplates::add("Level", level::expandLevel);
  return true;
}();
}  // namespace
