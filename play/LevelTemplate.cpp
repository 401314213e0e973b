/*
 * Expands compact level descriptions in JSON into the node trees the scene loader builds. The
 * "Level" expander validates the description, assembles one level object with its manager, ground,
 * spawn point and camera target, and rewrites each entry of "pieces" into a node naming a "piece:"
 * template. The piece templates registered here expand walls, kerbs, cars and scenery, mostly
 * through the shared helpers prop and run. A failing expander writes its reason to the error
 * string and returns a null value.
 */
#include "play/LevelTemplate.h"

#include <cmath>

#include "platform/engine/registry.h"
#include "platform/engine/scene_loader.h"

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
  if (!texture.empty()) {
    r["texture"] = texture;
    r["worldMapped"] = true;  // seamless across pieces, one repeat per metre
    r["tiling"] = json::array({0.25f, 0.25f});
  }
  node["components"].push_back(r);
}
void addCollider(json& node, const json& size, bool trigger) {
  if (!has("BoxCollider")) return;
  json c = {{"type", "BoxCollider"}, {"size", size}};
  if (trigger) c["isTrigger"] = true;
  node["components"].push_back(c);
}
}  // namespace

// The position is the middle of the shape, not its foot, so callers standing something on the
// ground add half its height.
json prop(const std::string& name, const json& position, const json& rotation, const json& size,
          const std::string& color, const std::string& mesh, bool solid,
          const std::string& texture) {
  json n = {{"name", name},
            {"position", position},
            {"rotation", rotation},
            {"components", json::array()}};
  // The look goes in before the collider: piece:lamp relies on components[0] being the renderer.
  addLook(n, size, color, mesh, texture);
  if (solid) addCollider(n, size, false);
  return n;
}

// Builds an invisible volume: no mesh is added, and the collider goes after the caller's
// components, which must therefore be a JSON array.
json trigger(const std::string& name, const json& position, const json& rotation, const json& size,
             json components) {
  json n = {{"name", name},
            {"position", position},
            {"rotation", rotation},
            {"components", std::move(components)}};
  addCollider(n, size, true);
  return n;
}

// Keeps only the first error, so a caller can fetch several keys in a row and test err once. With
// both "from" and "to" absent, the message names "from".
json need(const json& node, const char* key, std::string& err) {
  if (!node.contains(key)) {
    if (err.empty()) err = std::string("missing \"") + key + "\"";
    return json();
  }
  return node[key];
}

namespace {

bool isVec3(const json& j) {
  return j.is_array() && j.size() == 3 && j[0].is_number() && j[1].is_number() && j[2].is_number();
}

// A straight run from "from" to "to" (ground level), of a given height and thickness.
json run(const std::string& name, const json& node, float height, float thick, float lift,
         const std::string& color, const std::string& mesh, bool solid, std::string& err) {
  json a = need(node, "from", err), b = need(node, "to", err);
  if (!err.empty()) return json();
  // get<float>() throws on a value that is not a number, so the shape is checked before any
  // coordinate is read.
  if (!isVec3(a) || !isVec3(b)) {
    err = "\"from\" and \"to\" must be [x, y, z]";
    return json();
  }
  float dx = b[0].get<float>() - a[0].get<float>(), dz = b[2].get<float>() - a[2].get<float>();
  float len = std::sqrt(dx * dx + dz * dz);
  // Only x and z count towards the length, so two points directly above each other are refused as
  // well. A run shorter than 1 cm has no usable direction.
  if (len < 0.01f) {
    err = "\"from\" and \"to\" are the same point";
    return json();
  }
  // Turns the local Z axis along the run, in degrees: from [0, 0, 0] to [3, 0, 4] gives a length
  // of 5 and a yaw of about 36.9, while a run along +X gives 90.
  float yaw = std::atan2(dx, dz) * 57.2957795f;
  // The run stays level at the height of "from"; the height of "to" is ignored. A default wall
  // starting at y 0 has its centre at 0.7.
  float y = a[1].get<float>() + lift + height / 2;
  json pos = vec((a[0].get<float>() + b[0].get<float>()) / 2, y,
                 (a[2].get<float>() + b[2].get<float>()) / 2);
  return prop(name, pos, vec(0, yaw, 0), vec(node.value("thickness", thick), height, len),
              node.value("color", color), mesh, solid);
}

void registerBasicPieces() {
  pf::SceneTemplates::add("piece:wall", [](const json& n, const std::string&, std::string& err) {
    return run(n.value("name", "Wall"), n, n.value("height", 1.4f), 0.4f, 0, "#b8b2a6", "box", true,
               err);
  });
  pf::SceneTemplates::add("piece:kerb", [](const json& n, const std::string&, std::string& err) {
    return run(n.value("name", "Kerb"), n, 0.18f, 0.35f, 0, "#d9d4c7", "box", true, err);
  });
  // Lifted 5 mm and 1 cm thick, the stripe spans y 0.005 to 0.015 above its start height, and it
  // gets no collider, so nothing bumps into it.
  pf::SceneTemplates::add("piece:line", [](const json& n, const std::string&, std::string& err) {
    return run(n.value("name", "Line"), n, 0.01f, n.value("width", 0.15f), 0.005f,
               n.value("color", "#f2f2f2"), "box", false, err);
  });
  // Here "position" is the centre of the box, unlike piece:pillar, where it is the foot.
  pf::SceneTemplates::add("piece:box", [](const json& n, const std::string&, std::string& err) {
    json pos = need(n, "position", err), size = need(n, "size", err);
    if (!err.empty()) return json();
    return prop(n.value("name", "Box"), pos, n.value("rotation", vec(0, 0, 0)), size,
                n.value("color", "#8a8f98"), n.value("mesh", "box"), n.value("solid", true),
                n.value("texture", ""));
  });
  // Parked traffic: a real car body with its wheels baked in, solid.
  pf::SceneTemplates::add(
      "piece:parkedCar", [](const json& n, const std::string&, std::string& err) {
        json pos = need(n, "position", err);
        if (!err.empty()) return json();
        struct Body {
          const char* mesh;
          float w, h, l;
        };
        static const std::pair<const char*, Body> kBodies[] = {
            {"car", {"Car", 1.8f, 1.45f, 4.5f}},
            {"hatchback", {"Hatchback", 1.7f, 1.45f, 3.8f}},
            {"sportsCar", {"SportsCar", 1.9f, 1.2f, 4.4f}},
            {"pickup", {"Pickup", 2.0f, 1.8f, 5.2f}},
            {"van", {"Van", 2.0f, 2.2f, 5.0f}},
            {"bus", {"Bus", 2.5f, 3.0f, 10.5f}}};
        std::string model = n.value("model", "car");
        const Body* b = nullptr;
        for (auto& [name, body] : kBodies)
          if (model == name) b = &body;
        if (!b) {
          err = "unknown parked car model '" + model + "'";
          return json();
        }
        json node = {{"name", n.value("name", "Parked Car")},
                     {"position", pos},
                     {"rotation", n.value("rotation", vec(0, 0, 0))},
                     {"components", json::array()}};
        if (has("MeshRenderer"))
          node["components"].push_back({{"type", "MeshRenderer"},
                                        {"mesh", b->mesh},
                                        {"wheels", true},
                                        {"color", n.value("color", "#8a8f98")}});
        // The car's position is at ground level, so the collider is raised by half its height,
        // 0.725 for the default car.
        if (has("BoxCollider"))
          node["components"].push_back({{"type", "BoxCollider"},
                                        {"size", vec(b->w, b->h, b->l)},
                                        {"center", vec(0, b->h / 2, 0)}});
        return node;
      });
  // Scenery outside the walls: a tree (trunk and crown) or a street lamp.
  pf::SceneTemplates::add("piece:tree", [](const json& n, const std::string&, std::string& err) {
    json pos = need(n, "position", err);
    if (!err.empty()) return json();
    // With the default height of 4 the trunk reaches 2.4 and the crown spans 1.8 to 4.2, so the
    // two overlap and no gap shows. Only the trunk is solid.
    float h = n.value("height", 4.0f);
    json tree = {{"name", n.value("name", "Tree")}, {"position", pos}, {"children", json::array()}};
    tree["children"].push_back(prop("Trunk", vec(0, h * 0.3f, 0), vec(0, 0, 0),
                                    vec(0.35f, h * 0.6f, 0.35f), "#6b4a2f", "cylinder", true));
    tree["children"].push_back(prop("Crown", vec(0, h * 0.75f, 0), vec(0, 0, 0),
                                    vec(h * 0.6f, h * 0.6f, h * 0.6f), n.value("color", "#3f8f3a"),
                                    "sphere", false));
    return tree;
  });
  pf::SceneTemplates::add("piece:lamp", [](const json& n, const std::string&, std::string& err) {
    json pos = need(n, "position", err);
    if (!err.empty()) return json();
    json lamp = {{"name", n.value("name", "Lamp")}, {"position", pos}, {"children", json::array()}};
    lamp["children"].push_back(prop("Pole", vec(0, 2.5f, 0), vec(0, 0, 0), vec(0.16f, 5, 0.16f),
                                    "#5d646b", "cylinder", true));
    json head = prop("Head", vec(0, 5.05f, 0.3f), vec(0, 0, 0), vec(0.35f, 0.15f, 0.8f), "#fff3c4",
                     "box", false);
    // Without MeshRenderer the head has no components, and writing to element 0 would create one
    // that has no "type".
    if (!head["components"].empty()) head["components"][0]["emission"] = 0.8f;
    lamp["children"].push_back(head);
    return lamp;
  });
  pf::SceneTemplates::add("piece:pillar", [](const json& n, const std::string&, std::string& err) {
    json pos = need(n, "position", err);
    if (!err.empty()) return json();
    float h = n.value("height", 3.0f);
    json p = vec(pos[0].get<float>(), pos[1].get<float>() + h / 2, pos[2].get<float>());
    return prop(n.value("name", "Pillar"), p, vec(0, 0, 0), vec(0.6f, h, 0.6f),
                n.value("color", "#9c9c9c"), "box", true);
  });
}

// A level key outside this list fails the whole level, so a misspelt option is reported instead of
// ignored, and a new option must be added here as well as read below.
const char* const kLevelKeys[] = {"template", "name",   "levelNo", "time",         "earning",
                                  "health",   "ground", "spawn",   "cameraTarget", "route",
                                  "reverse",  "stops",  "pieces",  "vehicles",     "sky"};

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
  // The garage vehicles (by number) whose length fits the level's bays: a hint for players and the
  // list the autopilot proves the level with. Any vehicle may still play it.
  if (n.contains("vehicles")) {
    // The list is only checked; nothing from it goes into the expanded level.
    const json& vs = n["vehicles"];
    bool ok = vs.is_array() && !vs.empty();
    for (const json& x : vs) ok = ok && x.is_number_integer() && x.get<int>() >= 1;
    if (!ok) {
      err = "\"vehicles\" must be a list of vehicle numbers";
      return json();
    }
  }
  json spawn = n.value("spawn", json::object());
  json ground = n.value("ground", json::object());
  json gsize = ground.value("size", json::array({60, 60}));
  float gw = gsize[0].get<float>(), gd = gsize[1].get<float>();
  // The level starts switched off. The "./" paths name children added further down, so renaming
  // "Spawn Point" or "Camera Target" has to be done in both places.
  json level = {{"name", n.value("name", "Level " + std::to_string(no))},
                {"active", false},
                {"components", json::array({{{"type", "LevelManager"},
                                             {"levelNo", no},
                                             {"levelTotalTime", n.value("time", 120.0f)},
                                             {"levelClearEarning", n.value("earning", 100)},
                                             {"playerTotalHealth", n.value("health", 3)},
                                             {"spawnPoint", "./Spawn Point"},
                                             {"levelCameraTarget", "./Camera Target"}}})},
                {"children", json::array()}};
  // "reverse" and "stops" take effect only together with a route, and only when Autopilot is
  // registered.
  if (n.contains("route") && pf::Registry::find("Autopilot")) {
    json pilot = {
        {"type", "Autopilot"}, {"route", n["route"]}, {"reverse", n.value("reverse", false)}};
    if (n.contains("stops")) pilot["stops"] = n["stops"];
    level["components"].push_back(pilot);
  }
  auto& kids = level["children"];
  // The slab is 0.5 thick with its centre at -0.25, which puts its top at y 0, the level the
  // pieces stand on.
  kids.push_back(prop("Ground", vec(0, -0.25f, 0), vec(0, 0, 0), vec(gw, 0.5f, gd),
                      ground.value("color", "#a3a7ad"), "box", true,
                      ground.value("texture", "asphalt")));
  // The land around the lot, for looks only.
  kids.push_back(prop("Surroundings", vec(0, -0.26f, 0), vec(0, 0, 0),
                      vec(gw + 160, 0.5f, gd + 160), ground.value("surroundColor", "#6fa84f"),
                      "box", false, ground.value("surround", "grass")));
  kids.push_back({{"name", "Spawn Point"},
                  {"position", spawn.value("position", vec(0, 0.5f, 0))},
                  {"rotation", spawn.value("rotation", vec(0, 0, 0))}});
  kids.push_back({{"name", "Camera Target"}, {"position", n.value("cameraTarget", vec(0, 0, 0))}});
  // "sky": a sky preset ("night", "rain", "dusk", "snow") the level switches to when it starts.
  if (n.contains("sky")) {
    if (!n["sky"].is_string()) {
      err = "\"sky\" must be a sky preset name";
      return json();
    }
    if (pf::Registry::find("SkyMaterial"))
      kids.push_back({{"name", "Sky"},
                      {"components", json::array({{{"type", "SkyMaterial"}, {"preset", n["sky"]}},
                                                  {{"type", "LevelSky"}}})}});
  }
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
      // Works on a copy because the level is const. An entry {"kind": "wall"} becomes {"template":
      // "piece:wall"} with its other keys kept; whether that template exists is not checked here.
      json node = p;
      node.erase("kind");
      node["template"] = "piece:" + p["kind"].get<std::string>();
      pieces.push_back(node);
    }
  }
  // The pieces share one parent, which makes them siblings, so a path such as "../Bay A" reaches
  // from one to another. The parent is added even when there are no pieces.
  kids.push_back({{"name", "Pieces"}, {"children", pieces}});
  return level;
}

}  // namespace

}  // namespace level

namespace {
// Runs during static initialisation, so the templates are registered without an explicit call from
// elsewhere.
const bool registered = [] {
  level::registerBasicPieces();
  pf::SceneTemplates::add("Level", level::expandLevel);
  return true;
}();
}  // namespace
