/*
 * Builds a level's minimap from its scene objects, in two parts. Solid boxes that stay put and
 * water surfaces become flat shapes, sorted by look and size, and go to the map together as one
 * fixed picture. Bays, zones, checkpoints, finish lines and vehicles become markers tied to their
 * objects instead. World x and z are the map's two axes throughout, so the y of a Vec2 holds a z.
 * Nothing is kept here between calls.
 */
#include "game/play/LevelMap.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "game/play/CheckPoint.h"
#include "game/play/FinishLine.h"
#include "game/play/Parking.h"
#include "game/play/TaskZone.h"
#include "platform/physics/physics_components.h"
#include "platform/render/components.h"
#include "platform/ui/minimap.h"
#include "platform/vehicle/vehicle_controller.h"

namespace levelmap {

namespace {

using pf::Color;
using pf::MiniMap;
using pf::SceneObject;
using pf::Vec2;
using pf::Vec3;

// The map's colours: muted, so the markers and the arrow stand out.
constexpr Color kGround{0.36f, 0.38f, 0.42f, 1};
constexpr Color kWall{0.94f, 0.92f, 0.86f, 1};
constexpr Color kKerb{0.78f, 0.75f, 0.68f, 1};
constexpr Color kBuildingFill{0.24f, 0.26f, 0.3f, 1};
constexpr Color kBuildingEdge{0.85f, 0.82f, 0.75f, 1};
constexpr Color kWater{0.2f, 0.47f, 0.78f, 1};
constexpr Color kBay{0.3f, 0.9f, 0.4f, 1};
constexpr Color kZone{0.25f, 0.6f, 0.95f, 0.75f};
constexpr Color kCheckpoint{1.0f, 0.82f, 0.2f, 1};
constexpr Color kFinish{1, 1, 1, 1};
constexpr Color kVehicle{0.95f, 0.55f, 0.2f, 1};
constexpr Color kLand{0.23f, 0.36f, 0.22f, 1};  // around the lot

// Heading in degrees from the world z axis towards x: a forward of (0, 0, 1) gives 0 and (1, 0, 0)
// gives 90.
float yawOf(const SceneObject& o) {
  Vec3 f = o.transform().forward();
  return std::atan2(f.x, f.z) * pf::kRad2Deg;
}

// Something moves it: a body of its own or above it, or a vehicle.
bool moves(const SceneObject& o, const SceneObject& level) {
  // Starts at the object itself and stops short of the level's root, so a body on the root does
  // not make the whole level count as moving.
  for (const SceneObject* p = &o; p && p != &level; p = p->parent())
    if (p->get<pf::RigidBody>() || p->get<pf::VehicleController>()) return true;
  return false;
}

// A solid box's footprint on the ground: its centre, its size along its own x and z, its height.
struct Footprint {
  Vec2 center, size;
  float height = 0, yaw = 0;
};
Footprint footprint(const SceneObject& o, const pf::BoxCollider& box) {
  Vec3 scale = o.transform().lossyScale();
  // The box's own centre goes through the transform, so a collider set off from its object's
  // origin still lands in the right place.
  Vec3 c = o.transform().transformPoint(box.center);
  return {{c.x, c.z},
          {std::fabs(box.size.x * scale.x), std::fabs(box.size.z * scale.z)},
          std::fabs(box.size.y * scale.y),
          yawOf(o)};
}

// Wheels settle it; otherwise the whole mesh name must match, in any case: "Van" does, "van_old"
// does not.
bool isVehicleBody(const pf::MeshRenderer& r) {
  if (r.wheels) return true;
  static const char* kBodies[] = {"car", "hatchback", "sportscar", "pickup", "van", "bus"};
  std::string m = r.mesh;
  std::transform(m.begin(), m.end(), m.begin(),
                 [](unsigned char ch) { return char(std::tolower(ch)); });
  return std::find(std::begin(kBodies), std::end(kBodies), m) != std::end(kBodies);
}

Color darker(Color c, float f) { return {c.r * f, c.g * f, c.b * f, 1}; }

void marker(MiniMap& map, SceneObject& o, Vec2 size, Color color, float outline,
            bool turns = true, float spin = 0) {
  MiniMap::Marker m;
  m.object = &o;
  m.size = size;
  m.color = color;
  m.outline = outline;
  m.turns = turns;
  m.spin = spin;
  map.markers.push_back(std::move(m));
}

// The fallback serves only objects without a box collider; fabs keeps a mirrored (negative) scale
// from giving a negative size.
Vec2 triggerSize(const SceneObject& o, Vec2 fallback) {
  if (auto* box = o.get<pf::BoxCollider>()) {
    Vec3 s = o.transform().lossyScale();
    return {std::fabs(box->size.x * s.x), std::fabs(box->size.z * s.z)};
  }
  return fallback;
}

}  // namespace

void draw(MiniMap& map, SceneObject& level, SceneObject* playerVehicle) {
  // Without this a second call would add every marker again.
  map.markers.clear();
  // The lot: the level's ground box, or a square around the level's origin.
  Vec2 center{0, 0}, extent{60, 60};
  if (SceneObject* g = level.find("Ground"))
    if (auto* r = g->get<pf::MeshRenderer>(); r && r->size.x > 0 && r->size.z > 0) {
      Vec3 p = g->transform().position();
      center = {p.x, p.z};
      extent = {r->size.x, r->size.z};
    }
  std::vector<MiniMap::Shape> shapes;
  shapes.push_back({center, extent, 0, kGround, 0});
  // The picture is a square on the longer side, and the 24 is shared by both edges: a 60 by 60 lot
  // gives 84, so 12 of land on each side.
  const float side = std::max(extent.x, extent.y) + 24;  // a margin of land all round

  std::vector<MiniMap::Shape> walls, kerbs, buildings, cars, water;
  SceneObject* ground = level.find("Ground");
  for (pf::BoxCollider* box : level.getAllInChildren<pf::BoxCollider>()) {
    SceneObject& o = box->object();
    // The ground is in the list already, and a mover drawn into the fixed picture would stay
    // behind when it drives off.
    if (&o == ground || box->isTrigger || moves(o, level)) continue;
    auto* look = o.get<pf::MeshRenderer>();
    if (!look) continue;
    Footprint f = footprint(o, *box);
    float thin = std::min(f.size.x, f.size.y), longest = std::max(f.size.x, f.size.y);
    // The order of these tests matters: a long strip 0.2 high is a kerb however thin it is, and
    // only taller boxes reach the wall test. At 2 high, 0.3 by 6 is a wall and 4 by 5 a building,
    // while a 0.3 by 0.3 post matches nothing and is left off.
    if (isVehicleBody(*look))
      cars.push_back({f.center, f.size, f.yaw, darker(look->color, 0.8f), 0});
    else if (f.height <= 0.3f)
      kerbs.push_back({f.center, f.size, f.yaw, kKerb, 0});
    else if (thin <= 0.8f && longest >= 1.5f)
      walls.push_back({f.center, f.size, f.yaw, kWall, 0});
    else if (thin >= 0.5f) {
      buildings.push_back({f.center, f.size, f.yaw, kBuildingFill, 0});
      buildings.push_back({f.center, f.size, f.yaw, kBuildingEdge, 0.35f});
    }
  }
  // Water: the surfaces of the level's water zones.
  for (pf::MeshRenderer* r : level.getAllInChildren<pf::MeshRenderer>())
    if (r->texture == "water") {
      const SceneObject& o = r->object();
      Vec3 p = o.transform().position(), s = o.transform().lossyScale();
      water.push_back({{p.x, p.z}, {r->size.x * s.x, r->size.z * s.z}, yawOf(o), kWater, 0});
    }
  // The ground is already first; walls go in last, after the buildings and cars they may touch.
  for (auto* list : {&water, &kerbs, &buildings, &cars, &walls})
    shapes.insert(shapes.end(), list->begin(), list->end());
  map.setLayer(center, side, kLand, shapes);

  // What comes and goes, drawn over the picture each frame.
  for (Parking* bay : level.getAllInChildren<Parking>(true)) {
    Vec2 size{3.6f, 5.5f};
    if (SceneObject* area = bay->object().find("Lines/Area"))
      if (auto* r = area->get<pf::MeshRenderer>(); r && r->size.x > 0)
        size = {r->size.x, r->size.z};
    marker(map, bay->object(), size, kBay, 2);
  }
  for (TaskZone* z : level.getAllInChildren<TaskZone>(true))
    marker(map, z->object(), triggerSize(z->object(), {6, 3}), kZone, 0);
  for (CheckPoint* cp : level.getAllInChildren<CheckPoint>(true)) {
    // A gate to take: a diamond as wide as the gate.
    Vec2 s = triggerSize(cp->object(), {8, 1});
    // A square turned by 45 degrees is about 1.41 times its side across, so 0.7 brings it back to
    // the gate's width: 8 gives a side of 5.6, about 7.9 from corner to corner.
    float d = std::max(s.x, s.y) * 0.7f;
    marker(map, cp->object(), {d, d}, kCheckpoint, 2.5f, false, 45);
  }
  for (FinishLine* f : level.getAllInChildren<FinishLine>(true))
    marker(map, f->object(), triggerSize(f->object(), {8, 1}), kFinish, 0);
  for (pf::VehicleController* v : level.getAllInChildren<pf::VehicleController>(true))
    marker(map, v->object(), {2.2f, 4.2f}, kVehicle, 0);
  // The player's vehicle is passed in separately and may be null, which leaves the map without its
  // marker.
  if (playerVehicle) marker(map, *playerVehicle, {2.0f, 4.4f}, kVehicle, 0);
}

}  // namespace levelmap
