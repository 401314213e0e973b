// Meshes generated in code: the vertex format, a small builder and one generator per mesh kind.
//
// Everything here is plain CPU data (no GL), so it can be built and checked headless.
// Conventions: metres, Y up, +Z forward. UVs are in metres (a material's tiling turns them into
// texture repeats). Flat faces, outward normals. Shapes are centred on their bounds except the
// plane (lies at y = 0) and vehicle bodies (origin on the ground under the middle of the body).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/misc/math.h"

namespace pf {

// Vertex colour and "paint": the lit colour is vertexColour * mix(1, materialColour * texture,
// paint). Plain shapes are white with paint 1 (the material decides); vehicle windows, tyres and
// lights carry their own colour with paint 0, so one material colour repaints only the bodywork.
struct Vertex {
  float px, py, pz;
  float nx, ny, nz;
  float u, v;
  uint8_t r, g, b, paint;
  uint8_t emission, shine, pad0, pad1;
};
static_assert(sizeof(Vertex) == 40);

struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  Vec3 boundsMin, boundsMax;

  void computeBounds();
  size_t triangleCount() const { return indices.size() / 3; }
};

enum class MeshKind {
  Box,       // size = extents
  Cylinder,  // axis Y; size.x/size.z diameters, size.y height
  Plane,     // XZ at y = 0, facing up; size.x by size.z
  Ramp,      // wedge rising along +Z from 0 to size.y
  Wheel,     // axis X (rolls when driving along Z); size.x tyre width, size.y diameter
  Cone,      // traffic cone on a base plate
  Sphere,
  Frame,    // flat rectangular outline (parking bay border): size.x by size.z, size.y thick
  Arrow,    // flat arrow pointing +Z, painted on the ground
  Barrier,  // striped barrier arm: a long thin box along X
  Forks,    // forklift carriage with two tines reaching forward
  Car,      // saloon car body (no wheels unless MeshDesc::wheels)
  Hatchback,
  SportsCar,
  Pickup,
  Van,
  Bus,
  Truck,
  Forklift,
};

struct MeshDesc {
  MeshKind kind = MeshKind::Box;
  Vec3 size{0, 0, 0};   // 0 on an axis = the kind's natural size
  int segments = 0;     // round shapes; 0 = the kind's default
  float thickness = 0;  // Frame border width; 0 = 0.12 m
  bool wheels = false;  // vehicle bodies: bake the wheels in (parked traffic)
  // Levels of detail, richest first: the full mesh; seen from afar (small trim dropped); seen from
  // far away, where a vehicle is a few dozen pixels (bodies without wheel arches, wheels as flat
  // discs, round shapes with few sides); a shadow caster (volumes only).
  static constexpr int kFull = 3, kFar = 2, kDistant = 1, kShadow = 0;
  int detail = kFull;
  bool operator==(const MeshDesc&) const = default;
};

std::string_view meshKindName(MeshKind kind);
std::optional<MeshKind> meshKindFromName(std::string_view name);
bool isVehicleKind(MeshKind kind);

// Natural size of a kind (what a zero size means). For vehicle bodies it is the body's real extent,
// so asking for a size gives exactly those bounds.
Vec3 naturalSize(MeshKind kind);

MeshData generateMesh(const MeshDesc& desc);
// Whether lower detail levels of this kind differ from the full mesh, and whether its distant level
// differs from its far one.
bool hasDetailLevels(MeshKind kind);
bool hasDistantLevel(MeshKind kind);

// Where a vehicle body's wheels go (body at natural size), so controllers and scene builders can
// place wheel objects to match the body.
struct VehicleLayout {
  float wheelRadius = 0.33f;
  float wheelWidth = 0.24f;
  float track = 1.5f;  // distance between left and right wheel centres
  float frontAxleZ = 1.3f;
  float rearAxleZ = -1.3f;
  float rearAxle2Z = 0;  // a second rear axle (truck), 0 = none
};
VehicleLayout vehicleLayout(MeshKind kind);

// Builds meshes face by face; winding is derived from the given normal, so callers never think
// about it.
class MeshBuilder {
 public:
  struct Paint {
    Color color = Color::white();
    float paint = 1;     // how much the material colour and texture apply
    float emission = 0;  // glows at night (lights)
    float shine = 0.2f;  // strength of the sun highlight
  };

  explicit MeshBuilder(MeshData& out, int detail = MeshDesc::kFull) : out_(out), detail_(detail) {}
  int detail() const { return detail_; }

  // A quad a-b-c-d (in order around its edge) facing n.
  void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n, const Paint& p);
  void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, const Paint& p);  // normal from the corners
  void triangle(Vec3 a, Vec3 b, Vec3 c, Vec3 n, const Paint& p);
  void box(Vec3 center, Vec3 size, const Paint& p);
  // A box whose top face may be narrower and shifted: bottom spans [z0, z1] and half width hw0, top
  // spans [t0, t1] and half width hw1. Makes cabins with sloped screens.
  struct Prism {
    Vec3 b[4], t[4];  // bottom / top corners: (-x,z0) (+x,z0) (+x,z1) (-x,z1)
    enum Face { Front, Back, Right, Left, Top, Bottom };
    Vec3 n[6];  // outward normal per face
  };
  Prism taperedBox(float y0, float y1, float z0, float z1, float t0, float t1, float hw0, float hw1,
                   float cx, const Paint& p);
  // A pane (window, light) over the quad a-b-c-d facing n: corners pulled `margin` towards the
  // centre and lifted `lift` off the face.
  void inset(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n, float margin, float lift, const Paint& p);
  void cylinder(Vec3 center, float radius, float height, int segments, int axis, const Paint& side,
                const Paint& caps);
  // Tyre with a rim on both faces; paintedRim lets the material colour tint the rim.
  void wheel(Vec3 center, float radius, float width, int segments, bool paintedRim = true);
  // Cheap wheel for bodies with baked wheels: tyre, outer sidewall and rim on the outer face only.
  void simpleWheel(Vec3 center, float radius, float width, float outward);
  // Cheapest wheel, seen from far off: a flat tyre-coloured octagon facing outward with a rim.
  void wheelDisc(Vec3 faceCentre, float radius, float outward);

  void setUvScale(float s) { uvScale_ = s; }

 private:
  uint32_t vertex(Vec3 p, Vec3 n, Vec3 uvSource, const Paint& paint);
  MeshData& out_;
  int detail_ = MeshDesc::kFull;
  float uvScale_ = 1;
};

}  // namespace pf
