#include "game/play/LevelTemplate.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/scene_loader.h"
#include "platform/misc/log.h"
#include "platform/render/components.h"

using nlohmann::json;

namespace level {

json vec(float x, float y, float z) { return json::array({x, y, z}); }

namespace {
void addLook(json& node, const json& size, const std::string& color, const std::string& mesh,
             const std::string& texture) {
  json r = {{"type", "MeshRenderer"}, {"mesh", mesh}, {"size", size}, {"color", color}};
  if (!texture.empty()) {
    r["texture"] = texture;
    r["worldMapped"] = true;  // seamless across pieces, one repeat per metre
    r["tiling"] = json::array({0.25f, 0.25f});
  }
  node["components"].push_back(r);
}
void addCollider(json& node, const json& size, bool trigger) {
  json c = {{"type", "BoxCollider"}, {"size", size}};
  if (trigger) c["isTrigger"] = true;
  node["components"].push_back(c);
}
}  // namespace

json prop(const std::string& name, const json& position, const json& rotation, const json& size,
          const std::string& color, const std::string& mesh, bool solid,
          const std::string& texture) {
  json n = {{"name", name},
            {"position", position},
            {"rotation", rotation},
            {"components", json::array()}};
  addLook(n, size, color, mesh, texture);
  if (solid) addCollider(n, size, false);
  return n;
}

json trigger(const std::string& name, const json& position, const json& rotation, const json& size,
             json components) {
  json n = {{"name", name},
            {"position", position},
            {"rotation", rotation},
            {"components", std::move(components)}};
  addCollider(n, size, true);
  return n;
}

json onGround(json node, int order) {
  node["components"].push_back({{"type", "MeshSortingOrder"}, {"MeshOrder", order}});
  return node;
}

json readTask(pf::PieceReader& t) {
  json task = {{"type", "Task"}};
  task["taskName"] = t.string("taskName", "");
  task["taskDescription"] = t.string("taskDescription", "");
  task["switchAbleTask"] = t.flag("switchAbleTask", false);
  if (t.has("nextTask")) task["nextTask"] = t.string("nextTask", "");
  task["points"] = t.integer("points", 0, pf::Range::atLeast(0));
  task["earning"] = t.integer("earning", 0, pf::Range::atLeast(0));
  t.finish();
  return task;
}

namespace {

using pf::PieceReader;
using pf::Range;

json toJson(pf::Vec3 v) { return vec(v.x, v.y, v.z); }

// A straight run from "from" to "to" (ground level), of a given height and thickness.
json run(PieceReader& r, const char* defName, float height, float thick, float lift,
         const std::string& color, bool solid) {
  r.require({"from", "to"});
  std::string name = r.string("name", defName);
  pf::Vec3 a = r.vec3("from", {}), b = r.vec3("to", {});
  float thickness = r.number("thickness", thick, Range::size());
  std::string col = r.color("color", color);
  if (!r.ok()) return json();
  float dx = b.x - a.x, dz = b.z - a.z;
  float len = std::sqrt(dx * dx + dz * dz);
  if (len < 0.01f) {
    r.error("\"from\" and \"to\" are the same point");
    return json();
  }
  if (len > pf::kMaxSize) {
    r.error("\"from\" and \"to\" are more than " + std::to_string(int(pf::kMaxSize)) +
            " m apart");
    return json();
  }
  float yaw = std::atan2(dx, dz) * 57.2957795f;
  float y = a.y + lift + height / 2;
  json pos = vec((a.x + b.x) / 2, y, (a.z + b.z) / 2);
  return prop(name, pos, vec(0, yaw, 0), vec(thickness, height, len), col, "box", solid);
}

std::string textureName(PieceReader& r, const char* key, const char* def) {
  std::string t = r.string(key, def);
  if (!t.empty() && !pf::textureKindByName(t)) {
    r.error(key, "unknown texture '" + t + "'");
    return def;
  }
  return t;
}

void registerBasicPieces() {
  using pf::SceneTemplates;
  // A hint painted on the road (chevrons pointing the way); it goes once the player's car has
  // driven onto it.
  SceneTemplates::define("piece:hint", [](PieceReader& r, const std::string&) {
    r.require({"position"});
    std::string name = r.string("name", "Hint");
    pf::Vec3 pos = r.vec3("position", {}), rot = r.vec3("rotation", {});
    int count = int(r.number("count", 3, Range::between(1, 8)));
    std::string color = r.color("color", "#ffd54a");
    if (!r.ok()) return json();
    float length = 1.6f * float(count);
    json hint = trigger(name, vec(pos.x, pos.y + 1, pos.z), toJson(rot), vec(3.2f, 2, length),
                        json::array({{{"type", "HideObject"}, {"tagName", "Car"}}}));
    hint["children"] = json::array();
    for (int i = 0; i < count; ++i) {
      float z = -length / 2 + 0.8f + 1.6f * float(i);
      for (int side : {-1, 1})
        hint["children"].push_back(onGround(
            prop("Chevron", vec(0.55f * float(side), -0.99f, z), vec(0, -40.0f * float(side), 0),
                 vec(0.28f, 0.01f, 1.5f), color, "box", false),
            ground::RoadPaint));
    }
    return hint;
  });
  SceneTemplates::define("piece:wall", [](PieceReader& r, const std::string&) {
    float h = r.number("height", 1.4f, Range::size());
    return run(r, "Wall", h, 0.4f, 0, "#b8b2a6", true);
  });
  SceneTemplates::define("piece:kerb", [](PieceReader& r, const std::string&) {
    return run(r, "Kerb", 0.18f, 0.35f, 0, "#d9d4c7", true);
  });
  SceneTemplates::define("piece:line", [](PieceReader& r, const std::string&) {
    float w = r.number("width", 0.15f, Range::size());
    return onGround(run(r, "Line", 0.01f, w, 0.005f, "#f2f2f2", false), ground::RoadPaint);
  });
  SceneTemplates::define("piece:box", [](PieceReader& r, const std::string&) {
    r.require({"position", "size"});
    std::string name = r.string("name", "Box");
    pf::Vec3 pos = r.vec3("position", {}), rot = r.vec3("rotation", {});
    pf::Vec3 size = r.vec3("size", {1, 1, 1}, Range::size());
    std::string color = r.color("color", "#8a8f98");
    std::string mesh = r.string("mesh", "box");
    if (!pf::meshKindByName(mesh)) {
      r.error("mesh", "unknown mesh '" + mesh + "'");
      mesh = "box";
    }
    bool solid = r.flag("solid", true);
    std::string texture = textureName(r, "texture", "");
    if (!r.ok()) return json();
    return prop(name, toJson(pos), toJson(rot), toJson(size), color, mesh, solid, texture);
  });
  // Parked traffic: a real car body with its wheels baked in, solid.
  SceneTemplates::define("piece:parkedCar", [](PieceReader& r, const std::string&) {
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
    r.require({"position"});
    std::string name = r.string("name", "Parked Car");
    pf::Vec3 pos = r.vec3("position", {}), rot = r.vec3("rotation", {});
    std::string model =
        r.oneOf("model", "car", {"car", "hatchback", "sportsCar", "pickup", "van", "bus"});
    std::string color = r.color("color", "#8a8f98");
    if (!r.ok()) return json();
    const Body* b = &kBodies[0].second;
    for (auto& [n, body] : kBodies)
      if (model == n) b = &body;
    return json{
        {"name", name},
        {"position", toJson(pos)},
        {"rotation", toJson(rot)},
        {"components",
         json::array(
             {{{"type", "MeshRenderer"}, {"mesh", b->mesh}, {"wheels", true}, {"color", color}},
              {{"type", "BoxCollider"},
               {"size", vec(b->w, b->h, b->l)},
               {"center", vec(0, b->h / 2, 0)}}})}};
  });
  // Scenery outside the walls: a tree (trunk and crown) or a street lamp.
  SceneTemplates::define("piece:tree", [](PieceReader& r, const std::string&) {
    r.require({"position"});
    std::string name = r.string("name", "Tree");
    pf::Vec3 pos = r.vec3("position", {});
    float h = r.number("height", 4.0f, Range::size());
    std::string color = r.color("color", "#3f8f3a");
    if (!r.ok()) return json();
    json tree = {{"name", name}, {"position", toJson(pos)}, {"children", json::array()}};
    tree["children"].push_back(prop("Trunk", vec(0, h * 0.3f, 0), vec(0, 0, 0),
                                    vec(0.35f, h * 0.6f, 0.35f), "#6b4a2f", "cylinder", true));
    tree["children"].push_back(prop("Crown", vec(0, h * 0.75f, 0), vec(0, 0, 0),
                                    vec(h * 0.6f, h * 0.6f, h * 0.6f), color, "sphere", false));
    return tree;
  });
  SceneTemplates::define("piece:lamp", [](PieceReader& r, const std::string&) {
    r.require({"position"});
    std::string name = r.string("name", "Lamp");
    pf::Vec3 pos = r.vec3("position", {});
    if (!r.ok()) return json();
    json lamp = {{"name", name}, {"position", toJson(pos)}, {"children", json::array()}};
    lamp["children"].push_back(prop("Pole", vec(0, 2.5f, 0), vec(0, 0, 0), vec(0.16f, 5, 0.16f),
                                    "#5d646b", "cylinder", true));
    json head = prop("Head", vec(0, 5.05f, 0.3f), vec(0, 0, 0), vec(0.35f, 0.15f, 0.8f), "#fff3c4",
                     "box", false);
    head["components"][0]["emission"] = 0.8f;
    lamp["children"].push_back(head);
    // The pool of light under the head; it shows once the sky is dark enough for lamps.
    lamp["children"].push_back({{"name", "Light"},
                                {"position", vec(0, 4.85f, 0.3f)},
                                {"components", json::array({{{"type", "Light"},
                                                             {"color", "#ffe2a8"},
                                                             {"intensity", 2.6f},
                                                             {"range", 16.0f}}})}});
    return lamp;
  });
  SceneTemplates::define("piece:pillar", [](PieceReader& r, const std::string&) {
    r.require({"position"});
    std::string name = r.string("name", "Pillar");
    pf::Vec3 pos = r.vec3("position", {});
    float h = r.number("height", 3.0f, Range::size());
    std::string color = r.color("color", "#9c9c9c");
    if (!r.ok()) return json();
    return prop(name, vec(pos.x, pos.y + h / 2, pos.z), vec(0, 0, 0), vec(0.6f, h, 0.6f), color,
                "box", true);
  });
}

// What a level may hold. The level number picks the level's place in the grid and its save
// record; 999 is far beyond any grid but keeps numbers sane.
constexpr int kMaxLevelNo = 999;
// A level at the caps still plays at 60 frames a second headless (tools/piece-load.sh). Pieces:
// 20,000 boxes take about 1 ms a frame, 20,000 loose pallets 5 ms, 20,000 shuttling hurdles 4 to 9
// ms. Objects, because one piece can make hundreds (a row of coins, a run of checkpoint gates):
// 120,000 of them as 27,000 turning coins take about 8 ms, as 7,000 standing cars 7 ms.
constexpr size_t kMaxPieces = 20000;
constexpr size_t kMaxObjects = 120000;

size_t objectsIn(const json& node) {
  size_t n = 1;
  if (auto it = node.find("children"); it != node.end() && it->is_array())
    for (const json& c : *it) n += objectsIn(c);
  return n;
}
constexpr size_t kMaxRoutePoints = 10000;

// A level that failed to load: kept in its place so the other levels keep their numbers, inactive,
// and marked so that choosing it says so instead of playing an empty lot.
json placeholder(int no, const std::string& firstError) {
  return {{"name", "Level " + std::to_string(no)},
          {"active", false},
          {"components", json::array({{{"type", "LevelManager"},
                                       {"levelNo", no},
                                       {"loadFailed", true},
                                       {"loadError", firstError}}})}};
}

// Level files are "levels/levelNN.json": the number in the name keeps a level whose own number
// cannot be read in its place (the play controller finds levels by "Level N"). 0 if none.
int levelNoOfFile(const std::string& file) {
  size_t slash = file.find_last_of('/');
  std::string base = file.substr(slash == std::string::npos ? 0 : slash + 1);
  if (base.rfind("level", 0) != 0 || base.size() < 11 || base.substr(base.size() - 5) != ".json")
    return 0;
  std::string digits = base.substr(5, base.size() - 10);
  if (digits.empty() || digits.size() > 3 ||
      digits.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  int no = std::stoi(digits);
  return no >= 1 && no <= kMaxLevelNo ? no : 0;
}

// A level file that cannot be read or is not JSON stands in as a placeholder like a level with
// errors; other included files still refuse their scene.
json unreadableLevel(const std::string& file, const std::string& error, std::string& note) {
  int no = levelNoOfFile(file);
  if (no == 0) return json();
  note = "Level " + std::to_string(no) + " (" + file + ") could not be loaded: " + error;
  return placeholder(no, error);
}

// The key of the level file that a path in its expansion comes from (without the leading '/').
std::string authoredPath(const std::string& where, size_t piecesChild,
                         const std::vector<size_t>& pieceAt) {
  auto next = [&](size_t& at) {  // the next path segment after `at`
    size_t from = at + 1, to = where.find('/', from);
    at = to == std::string::npos ? where.size() : to;
    return from <= where.size() ? where.substr(from, at - from) : std::string();
  };
  auto number = [](const std::string& s) {
    return !s.empty() && s.size() < 9 && s.find_first_not_of("0123456789") == std::string::npos
               ? size_t(std::stoul(s))
               : size_t(-1);
  };
  size_t at = 0;
  std::string first = next(at);
  if (first == "components") {
    next(at);  // the level's own components: LevelManager, then the Autopilot
    std::string field = next(at);
    if (field == "route" || field == "stops" || field == "reverse") return where.substr(at - field.size());
    return "";
  }
  if (first != "children") return "";
  size_t child = number(next(at));
  if (child == piecesChild) {
    if (next(at) != "children") return "pieces";
    size_t i = number(next(at));
    return i < pieceAt.size() ? "pieces/" + std::to_string(pieceAt[i]) : "pieces";
  }
  static const char* const kFixed[] = {"ground", "ground", "spawn", "cameraTarget", "sky"};
  return child < 5 ? kFixed[child] : "";
}

json expandLevel(PieceReader& r, const std::string& contentDir) {
  r.require({"levelNo", "pieces"});
  int no = r.integer("levelNo", 0, Range::between(1, kMaxLevelNo));
  // The play controller and the level pages find a level by this name.
  const std::string ownName = "Level " + std::to_string(std::max(no, 1));
  std::string name = r.string("name", ownName);
  if (name != ownName) r.error("name", "a level is named after its levelNo (\"" + ownName + "\")");
  float time = r.number("time", 120.0f, Range::above(0));
  int earning = r.integer("earning", 100, Range::atLeast(0));
  int health = r.integer("health", 3, Range::atLeast(1));
  PieceReader spawn = r.object("spawn");
  pf::Vec3 spawnPos = spawn.vec3("position", {0, 0.5f, 0});
  pf::Vec3 spawnRot = spawn.vec3("rotation", {});
  spawn.finish();
  PieceReader ground = r.object("ground");
  pf::Vec2 gsize = ground.vec2("size", {60, 60}, Range::size());
  std::string groundColor = ground.color("color", "#a3a7ad");
  std::string groundTexture = textureName(ground, "texture", "asphalt");
  std::string surroundColor = ground.color("surroundColor", "#6fa84f");
  std::string surroundTexture = textureName(ground, "surround", "grass");
  ground.finish();
  pf::Vec3 cameraTarget = r.vec3("cameraTarget", {});
  bool hasRoute = r.has("route");
  std::vector<pf::Vec3> route = r.vec3List("route", 1, kMaxRoutePoints);
  bool reverse = r.flag("reverse", false);
  const json& stops = r.raw("stops");
  // "sky": a sky preset ("night", "rain", "dusk", "snow") the level switches to when it starts.
  bool hasSky = r.has("sky");
  std::string sky = r.string("sky", "");
  // "skyForPlay": the level is built around its sky (night lamps to park by): the sky holds
  // whatever weather the player chose, and the grid's tile says so.
  bool skyForPlay = r.flag("skyForPlay", false);
  if (skyForPlay && !hasSky) r.error("skyForPlay", "needs a \"sky\"");
  // The garage vehicles (by number) whose length fits the level's bays: a hint for players and the
  // list the autopilot proves the level with. Any vehicle may still play it.
  if (r.has("vehicles")) {
    const json& vs = r.raw("vehicles");
    bool ok = vs.is_array() && !vs.empty() && vs.size() <= 100;
    if (ok)
      for (const json& x : vs) ok = ok && x.is_number_integer() && x.get<int64_t>() >= 1;
    if (!ok) r.error("vehicles", "expected a list of vehicle numbers (1 or more)");
  }

  json pieces = json::array();
  std::vector<size_t> pieceAt;  // the file's piece index of each piece made
  std::vector<std::string> unknownKinds;
  size_t objects = 0;
  r.list(
      "pieces",
      [&](PieceReader& item, size_t index) {
        item.require({"kind"});
        std::string kind = item.string("kind", "");
        if (kind.empty()) return;
        if (!pf::SceneTemplates::find("piece:" + kind)) {
          // One line per unknown kind, however many pieces have it.
          if (std::find(unknownKinds.begin(), unknownKinds.end(), kind) == unknownKinds.end()) {
            unknownKinds.push_back(kind);
            item.error("kind", "unknown piece kind '" + kind + "'");
          }
          return;
        }
        if (objects > kMaxObjects) return;  // said once, at the piece that went past
        json node = pf::SceneTemplates::run("piece:" + kind, item, contentDir);
        item.finish();
        if (item.ok() && (objects += objectsIn(node)) > kMaxObjects)
          item.error("the pieces up to this one make more than " + std::to_string(kMaxObjects) +
                     " objects, the most a level holds");
        if (item.ok()) {
          pieces.push_back(std::move(node));
          pieceAt.push_back(index);
        }
      },
      1, kMaxPieces);

  r.finish();
  auto refuse = [&] {
    if (no < 1 || no > kMaxLevelNo) no = levelNoOfFile(r.file());
    // Said with its errors once the scene is built (a scene built twice says it once).
    auto errs = r.setAside("Level " + std::to_string(no) + " (" + r.file() + ") could not be loaded: " +
                           std::to_string(r.errorCount()) + " error(s)");
    return placeholder(no, errs.empty() ? std::string() : errs.front());
  };
  if (!r.ok()) return refuse();

  json level = {{"name", name},
                {"active", false},
                {"components", json::array({{{"type", "LevelManager"},
                                             {"levelNo", no},
                                             {"levelTotalTime", time},
                                             {"levelClearEarning", earning},
                                             {"playerTotalHealth", health},
                                             {"spawnPoint", "./Spawn Point"},
                                             {"levelCameraTarget", "./Camera Target"}}})},
                {"children", json::array()}};
  if (hasRoute) {
    json pts = json::array();
    for (auto& p : route) pts.push_back(toJson(p));
    level["components"][0]["route"] = pts;
    json pilot = {{"type", "Autopilot"}, {"route", std::move(pts)}, {"reverse", reverse}};
    // The autopilot's stops are checked by its own fields.
    if (!stops.is_null()) pilot["stops"] = stops;
    level["components"].push_back(pilot);
  }
  auto& kids = level["children"];
  kids.push_back(prop("Ground", vec(0, -0.25f, 0), vec(0, 0, 0), vec(gsize.x, 0.5f, gsize.y),
                      groundColor, "box", true, groundTexture));
  // The land around the lot, for looks only.
  kids.push_back(prop("Surroundings", vec(0, -0.26f, 0), vec(0, 0, 0),
                      vec(gsize.x + 160, 0.5f, gsize.y + 160), surroundColor, "box", false,
                      surroundTexture));
  kids.push_back(
      {{"name", "Spawn Point"}, {"position", toJson(spawnPos)}, {"rotation", toJson(spawnRot)}});
  kids.push_back({{"name", "Camera Target"}, {"position", toJson(cameraTarget)}});
  if (hasSky) {
    json skyNode = {{"name", "Sky"},
                    {"components", json::array({{{"type", "SkyMaterial"}, {"preset", sky}},
                                                {{"type", "LevelSky"}, {"forPlay", skyForPlay}}})}};
    // A rain or snow level brings its weather too, on for as long as the level is.
    if (sky == "rain" || sky == "snow")
      skyNode["children"] = json::array(
          {{{"name", sky == "rain" ? "Rain" : "Snow"},
            {"components", json::array({{{"type", "WeatherParticles"},
                                         {"kind", sky == "rain" ? "Rain" : "Snow"},
                                         {"hazeColor", sky == "rain" ? "#8a9099" : "#e6ebf0"},
                                         {"haze", 0.6f}}})}}});
    kids.push_back(std::move(skyNode));
  }
  kids.push_back({{"name", "Pieces"}, {"children", std::move(pieces)}});

  // What the expansion would refuse when the scene is built (a size that overflows, a name with a
  // '/', a stop or a task that points nowhere, a play controller path that the scene found
  // nothing at) is this level's fault: it is found now, reported at
  // the file's own path, and the level becomes the placeholder instead of refusing the scene.
  std::vector<std::string> made = pf::SceneBuilder::checkTree(level, contentDir, r.referenceFaults());
  if (made.empty()) return level;
  const size_t piecesChild = kids.size() - 1;
  for (const std::string& line : made) {
    std::string where = line.substr(0, line.find(": "));
    std::string what = line.size() > where.size() + 2 ? line.substr(where.size() + 2) : line;
    std::string key = authoredPath(where, piecesChild, pieceAt);
    r.errorAtPath(key.empty() ? "" : "/" + key,
            what + " (in what it makes, at " + (where.empty() ? "/" : where) + ")");
  }
  return refuse();
}

}  // namespace

}  // namespace level

namespace {
const bool levelTemplateRegistered = [] {
  level::registerBasicPieces();
  pf::SceneTemplates::define("Level", level::expandLevel);
  pf::SceneTemplates::defineIncludeFallback(level::unreadableLevel);
  return true;
}();
}  // namespace
