// Mesh builder and the generators of the plain shapes. Vehicle bodies are in vehicle_meshes.cpp.
#include "platform/render/mesh.h"

#include <array>
#include <cmath>
#include <limits>

namespace pf {

namespace {

// Turns a MeshDesc into triangles on the CPU. generateMesh fills in the size, passes vehicle kinds
// to generateVehicleBody and hands the other kinds to a generator that appends to one shared
// MeshData. Most generators emit faces through MeshBuilder, whose quad and triangle choose the
// winding from a normal, while its vertex step derives planar UVs and packs colours into bytes;
// sphere writes its vertices and indices itself. The level of detail either thins the segment
// count or swaps in a cheaper shape.
uint8_t unorm8(float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); }

// Both name lookups scan this table, so a kind and its name stay in step. A new kind needs a row
// and a larger count in the array type; without a row it prints as "?" and cannot be found by
// name.
constexpr std::array<std::pair<MeshKind, std::string_view>, 19> kKindNames{{
    {MeshKind::Box, "Box"},
    {MeshKind::Cylinder, "Cylinder"},
    {MeshKind::Plane, "Plane"},
    {MeshKind::Ramp, "Ramp"},
    {MeshKind::Wheel, "Wheel"},
    {MeshKind::Cone, "Cone"},
    {MeshKind::Sphere, "Sphere"},
    {MeshKind::Frame, "Frame"},
    {MeshKind::Arrow, "Arrow"},
    {MeshKind::Barrier, "Barrier"},
    {MeshKind::Forks, "Forks"},
    {MeshKind::Car, "Car"},
    {MeshKind::Hatchback, "Hatchback"},
    {MeshKind::SportsCar, "SportsCar"},
    {MeshKind::Pickup, "Pickup"},
    {MeshKind::Van, "Van"},
    {MeshKind::Bus, "Bus"},
    {MeshKind::Truck, "Truck"},
    {MeshKind::Forklift, "Forklift"},
}};

}  // namespace

std::string_view meshKindName(MeshKind kind) {
  for (auto& [k, n] : kKindNames)
    if (k == kind) return n;
  return "?";
}

// The match is exact and case-sensitive: "box" finds nothing although "Box" does.
std::optional<MeshKind> meshKindFromName(std::string_view name) {
  for (auto& [k, n] : kKindNames)
    if (n == name) return k;
  return std::nullopt;
}

// Relies on the enum order: the vehicles come last, starting at Car. A plain shape added after Car
// would be sent to the vehicle generator.
bool isVehicleKind(MeshKind kind) { return kind >= MeshKind::Car; }

void MeshData::computeBounds() {
  if (vertices.empty()) {
    // An empty mesh gets a zero box instead of the inverted infinities the loop starts from.
    boundsMin = boundsMax = {};
    return;
  }
  constexpr float inf = std::numeric_limits<float>::infinity();
  // Starting inside out lets the first vertex set both corners, wherever it lies.
  boundsMin = {inf, inf, inf};
  boundsMax = {-inf, -inf, -inf};
  for (const Vertex& v : vertices) {
    boundsMin = {std::min(boundsMin.x, v.px), std::min(boundsMin.y, v.py),
                 std::min(boundsMin.z, v.pz)};
    boundsMax = {std::max(boundsMax.x, v.px), std::max(boundsMax.y, v.py),
                 std::max(boundsMax.z, v.pz)};
  }
}

// ------------------------------------------------------------------------------------------
// builder

uint32_t MeshBuilder::vertex(Vec3 p, Vec3 n, Vec3 uvSource, const Paint& paint) {
  // Planar UVs in metres along the face's dominant axis.
  Vec3 a{std::fabs(n.x), std::fabs(n.y), std::fabs(n.z)};
  float u, v;
  // Ties go to Y first, then X, so a 45-degree slope between Y and Z is still mapped from above.
  // At scale 1 a 2 by 3 m floor gets UVs spanning 2 by 3; a sloped face is measured by its
  // projection, not along its surface.
  if (a.y >= a.x && a.y >= a.z) {
    u = uvSource.x;
    v = uvSource.z;
  } else if (a.x >= a.z) {
    u = uvSource.z;
    v = uvSource.y;
  } else {
    u = uvSource.x;
    v = uvSource.y;
  }
  Vertex vx{};
  vx.px = p.x, vx.py = p.y, vx.pz = p.z;
  vx.nx = n.x, vx.ny = n.y, vx.nz = n.z;
  vx.u = u * uvScale_, vx.v = v * uvScale_;
  vx.r = unorm8(paint.color.r), vx.g = unorm8(paint.color.g), vx.b = unorm8(paint.color.b);
  vx.paint = unorm8(paint.paint);
  vx.emission = unorm8(paint.emission);
  vx.shine = unorm8(paint.shine);
  out_.vertices.push_back(vx);
  return static_cast<uint32_t>(out_.vertices.size() - 1);
}

// Adds four vertices of its own, so neighbouring faces share no normals and edges stay sharp.
// Swapping b and d reverses the winding but keeps the corners in order around the edge. For
// example (0,0,0), (1,0,0), (1,0,1) has a cross product of (0,-1,0); with n pointing up the dot is
// -1, so the swap happens. The test sees just a, b and c, so these must not lie on one line.
void MeshBuilder::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n, const Paint& p) {
  n = n.normalized();
  // Keep cross(b - a, c - a) along n: the renderer treats that winding as the front.
  if (dot(cross(b - a, c - a), n) < 0) std::swap(b, d);
  uint32_t i0 = vertex(a, n, a, p), i1 = vertex(b, n, b, p), i2 = vertex(c, n, c, p),
           i3 = vertex(d, n, d, p);
  out_.indices.insert(out_.indices.end(), {i0, i1, i2, i0, i2, i3});
}

void MeshBuilder::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, const Paint& p) {
  // The cross product of the diagonals also gives a fair average normal when the four corners are
  // not quite in one plane. Its sign follows the corner order, so in this overload the caller's
  // order decides which way the quad faces.
  Vec3 n = cross(c - a, d - b);
  quad(a, b, c, d, n, p);
}

void MeshBuilder::triangle(Vec3 a, Vec3 b, Vec3 c, Vec3 n, const Paint& p) {
  n = n.normalized();
  if (dot(cross(b - a, c - a), n) < 0) std::swap(b, c);
  uint32_t i0 = vertex(a, n, a, p), i1 = vertex(b, n, b, p), i2 = vertex(c, n, c, p);
  out_.indices.insert(out_.indices.end(), {i0, i1, i2});
}

void MeshBuilder::box(Vec3 c, Vec3 s, const Paint& p) {
  Vec3 h = s * 0.5f;
  Vec3 lo = c - h, hi = c + h;
  // Picks a corner by 0/1 flags per axis: P(1, 0, 1) is high x, low y, high z.
  auto P = [&](int x, int y, int z) {
    return Vec3{x ? hi.x : lo.x, y ? hi.y : lo.y, z ? hi.z : lo.z};
  };
  quad(P(1, 0, 0), P(1, 1, 0), P(1, 1, 1), P(1, 0, 1), {1, 0, 0}, p);
  quad(P(0, 0, 0), P(0, 0, 1), P(0, 1, 1), P(0, 1, 0), {-1, 0, 0}, p);
  quad(P(0, 1, 0), P(0, 1, 1), P(1, 1, 1), P(1, 1, 0), {0, 1, 0}, p);
  quad(P(0, 0, 0), P(1, 0, 0), P(1, 0, 1), P(0, 0, 1), {0, -1, 0}, p);
  quad(P(0, 0, 1), P(1, 0, 1), P(1, 1, 1), P(0, 1, 1), {0, 0, 1}, p);
  quad(P(0, 0, 0), P(0, 1, 0), P(1, 1, 0), P(1, 0, 0), {0, 0, -1}, p);
}

MeshBuilder::Prism MeshBuilder::taperedBox(float y0, float y1, float z0, float z1, float t0,
                                           float t1, float hw0, float hw1, float cx,
                                           const Paint& p) {
  Prism r;
  r.b[0] = {cx - hw0, y0, z0};
  r.b[1] = {cx + hw0, y0, z0};
  r.b[2] = {cx + hw0, y0, z1};
  r.b[3] = {cx - hw0, y0, z1};
  r.t[0] = {cx - hw1, y1, t0};
  r.t[1] = {cx + hw1, y1, t0};
  r.t[2] = {cx + hw1, y1, t1};
  r.t[3] = {cx - hw1, y1, t1};
  // A point inside the solid, used to tell outward from inward. The z value averages the four z
  // limits so that it stays between the end faces when the top is shifted.
  Vec3 mid{cx, (y0 + y1) * 0.5f, (z0 + z1 + t0 + t1) * 0.25f};
  auto face = [&](int f, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    // The corner lists below do not share one turning direction. Front and Back both run left to
    // right, so on a straight box the diagonals give +Z for both; the back's centre lies on the -Z
    // side of mid, the dot is negative and its normal is flipped. The stored normal is thus
    // outward and can be handed to inset with the same corners.
    Vec3 n = cross(c - a, d - b).normalized();
    Vec3 centre = (a + b + c + d) * 0.25f;
    if (dot(n, centre - mid) < 0) n = -n;
    r.n[f] = n;
    quad(a, b, c, d, n, p);
  };
  face(Prism::Front, r.b[3], r.b[2], r.t[2], r.t[3]);
  face(Prism::Back, r.b[0], r.b[1], r.t[1], r.t[0]);
  face(Prism::Right, r.b[1], r.b[2], r.t[2], r.t[1]);
  face(Prism::Left, r.b[0], r.b[3], r.t[3], r.t[0]);
  face(Prism::Top, r.t[0], r.t[1], r.t[2], r.t[3]);
  face(Prism::Bottom, r.b[0], r.b[1], r.b[2], r.b[3]);
  return r;
}

void MeshBuilder::inset(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n, float margin, float lift,
                        const Paint& p) {
  if (detail_ < MeshDesc::kDistant) return;  // panes are surface detail: shadow casters skip them
  Vec3 centre = (a + b + c + d) * 0.25f;
  // Made unit length here so that lift is a distance in metres.
  n = n.normalized();
  // Moves a corner along the line to the centre, so margin is measured diagonally, not square to
  // the edges. The 45% cap keeps a small pane from collapsing or turning inside out: a corner 0.2
  // m from the centre with a margin of 0.15 moves just 0.09. The 1e-6 floor avoids 0/0 when a
  // corner sits on the centre.
  auto shrink = [&](Vec3 v) {
    Vec3 toC = centre - v;
    float len = toC.length();
    float m = std::min(margin, len * 0.45f);
    return v + toC * (m / std::max(len, 1e-6f)) + n * lift;
  };
  quad(shrink(a), shrink(b), shrink(c), shrink(d), n, p);
}

// Builds the side and both caps in one pass around the axis (0 = X, 1 = Y, anything else = Z). The
// side bypasses quad because it needs a different normal at each edge of a segment, which is what
// makes it look round.
void MeshBuilder::cylinder(Vec3 c, float radius, float height, int segs, int axis,
                           const Paint& side, const Paint& caps) {
  // Fewer than three segments would enclose no volume, and zero would divide by zero below.
  segs = std::max(segs, 3);
  auto place = [&](float a, float r, float h) {
    float s = std::sin(a) * r, co = std::cos(a) * r;
    if (axis == 0) return c + Vec3{h, s, co};
    if (axis == 1) return c + Vec3{co, h, s};
    return c + Vec3{co, s, h};
  };
  auto radial = [&](float a) {
    float s = std::sin(a), co = std::cos(a);
    if (axis == 0) return Vec3{0, s, co};
    if (axis == 1) return Vec3{co, 0, s};
    return Vec3{co, s, 0};
  };
  Vec3 ax = axis == 0 ? Vec3{1, 0, 0} : axis == 1 ? Vec3{0, 1, 0} : Vec3{0, 0, 1};
  float hh = height * 0.5f;
  float circumference = 2 * kPi * radius;
  for (int i = 0; i < segs; ++i) {
    float a0 = 2 * kPi * i / segs, a1 = 2 * kPi * (i + 1) / segs;
    // Smooth side: per-vertex radial normals. UVs wrap around the side.
    Vec3 p00 = place(a0, radius, -hh), p01 = place(a0, radius, hh);
    Vec3 p10 = place(a1, radius, -hh), p11 = place(a1, radius, hh);
    Vec3 n0 = radial(a0), n1 = radial(a1);
    // Arc length in metres: a radius of 0.5 with 16 segments gives 3.14 m around and about 0.196 m
    // per segment. Segments do not share vertices, so the last one can end at the full
    // circumference while the first starts at 0.
    float u0 = circumference * i / segs, u1 = circumference * (i + 1) / segs;
    // The planar UVs from vertex would switch axis partway round the curve, so they are
    // overwritten with the wrapped ones.
    auto push = [&](Vec3 p, Vec3 n, float u, float v) {
      uint32_t idx = vertex(p, n, p, side);
      out_.vertices[idx].u = u * uvScale_;
      out_.vertices[idx].v = v * uvScale_;
      return idx;
    };
    uint32_t i0 = push(p00, n0, u0, -hh), i1 = push(p10, n1, u1, -hh);
    uint32_t i2 = push(p11, n1, u1, hh), i3 = push(p01, n0, u0, hh);
    // Increasing angle turns one way for axis Z and the other way for X and Y, so the winding is
    // tested against the outward normals instead of being fixed.
    Vec3 cr = cross(p10 - p00, p11 - p00);
    if (dot(cr, n0 + n1) >= 0)
      out_.indices.insert(out_.indices.end(), {i0, i1, i2, i0, i2, i3});
    else
      out_.indices.insert(out_.indices.end(), {i0, i2, i1, i0, i3, i2});
    triangle(c + ax * hh, place(a0, radius, hh), place(a1, radius, hh), ax, caps);
    triangle(c - ax * hh, place(a1, radius, -hh), place(a0, radius, -hh), -ax, caps);
  }
}

// The axle lies along X. The layers on each face are stacked outward by a few millimetres
// (sidewall, rim at 4 mm, holes 3 mm further) because surfaces at equal depth would flicker.
void MeshBuilder::wheel(Vec3 c, float radius, float width, int segs, bool paintedRim) {
  Paint tyre{{0.07f, 0.07f, 0.075f}, 0, 0, 0.05f};
  Paint rim{{0.78f, 0.79f, 0.8f}, paintedRim ? 1.0f : 0.0f, 0, 0.9f};
  Paint hole{{0.1f, 0.1f, 0.1f}, 0, 0, 0.1f};
  float hw = width * 0.5f;
  float rimR = radius * 0.66f;
  cylinder(c, radius, width, segs, 0, tyre, tyre);  // caps sit under the rims as the sidewalls
  // Rims on both faces, slightly proud of the sidewall, with a hub and five dark holes.
  for (float side : {-1.0f, 1.0f}) {
    Vec3 face = c + Vec3{side * (hw + 0.004f), 0, 0};
    for (int i = 0; i < segs; ++i) {
      float a0 = 2 * kPi * i / segs, a1 = 2 * kPi * (i + 1) / segs;
      triangle(face, face + Vec3{0, std::sin(a0) * rimR, std::cos(a0) * rimR},
               face + Vec3{0, std::sin(a1) * rimR, std::cos(a1) * rimR}, {side, 0, 0}, rim);
    }
    for (int k = 0; k < 5; ++k) {
      float a = 2 * kPi * k / 5;
      // Hole centres sit at 0.58 of the rim radius and the squares reach 0.2 each way, so a corner
      // is at most 0.58 + 0.28 = 0.86 of the way out and stays on the rim.
      Vec3 hc = face + Vec3{side * 0.003f, std::sin(a) * rimR * 0.58f, std::cos(a) * rimR * 0.58f};
      float s = rimR * 0.2f;
      quad(hc + Vec3{0, -s, -s}, hc + Vec3{0, -s, s}, hc + Vec3{0, s, s}, hc + Vec3{0, s, -s},
           {side, 0, 0}, hole);
    }
    // The hub runs from the rim face to 0.04 m beyond it. It is left out of coarse wheels: the
    // default 20 segments get it, a request for 12 does not.
    if (segs >= 14) cylinder(face + Vec3{side * 0.02f, 0, 0}, rimR * 0.22f, 0.04f, 8, 0, rim, rim);
  }
}

// Draws the tread plus the face on one side; the other end stays open. outward must be 1 or -1,
// since it both places that face and serves as its normal.
void MeshBuilder::simpleWheel(Vec3 c, float radius, float width, float outward) {
  const int segs = 10;
  Paint tyre{{0.07f, 0.07f, 0.075f}, 0, 0, 0.05f};
  Paint rim{{0.72f, 0.73f, 0.75f}, 0, 0, 0.9f};
  float hw = width * 0.5f, rimR = radius * 0.62f;
  Vec3 face = c + Vec3{outward * hw, 0, 0};
  auto ring = [&](float r, float a) { return Vec3{0, std::sin(a) * r, std::cos(a) * r}; };
  for (int i = 0; i < segs; ++i) {
    // Start at the bottom so a corner of the tyre touches the ground.
    float a0 = 2 * kPi * i / segs - kPi / 2, a1 = 2 * kPi * (i + 1) / segs - kPi / 2;
    // The normal at the middle of the segment gives flat facets, unlike the smooth side in
    // cylinder.
    Vec3 n{0, std::sin((a0 + a1) / 2), std::cos((a0 + a1) / 2)};
    quad(c + Vec3{-hw, 0, 0} + ring(radius, a0), c + Vec3{hw, 0, 0} + ring(radius, a0),
         c + Vec3{hw, 0, 0} + ring(radius, a1), c + Vec3{-hw, 0, 0} + ring(radius, a1), n, tyre);
    quad(face + ring(rimR, a0), face + ring(radius, a0), face + ring(radius, a1),
         face + ring(rimR, a1), {outward, 0, 0}, tyre);
    // The rim's centre stands 2 cm out, making a shallow cone, though it is shaded with a flat
    // normal.
    triangle(face + Vec3{outward * 0.02f, 0, 0}, face + ring(rimR, a0), face + ring(rimR, a1),
             {outward, 0, 0}, rim);
  }
}

void MeshBuilder::wheelDisc(Vec3 c, float radius, float outward) {
  const int segs = 8;
  Paint tyre{{0.07f, 0.07f, 0.075f}, 0, 0, 0.05f};
  Paint rim{{0.72f, 0.73f, 0.75f}, 0, 0, 0.9f};
  Vec3 n{outward, 0, 0};
  auto at = [&](float r, int i, float lift) {
    // Start at the bottom so a corner touches the ground, as the tyre's does.
    float a = 2 * kPi * i / segs - kPi / 2;
    return c + Vec3{outward * lift, std::sin(a) * r, std::cos(a) * r};
  };
  // A fan from corner 0 covers the octagon with six triangles, with no centre vertex.
  for (int i = 1; i + 1 < segs; ++i)
    triangle(at(radius, 0, 0), at(radius, i, 0), at(radius, i + 1, 0), n, tyre);
  const float rimR = radius * 0.62f;
  // Every second corner gives a four-sided rim, lifted 1 cm off the tyre. The whole disc costs
  // eight triangles.
  quad(at(rimR, 0, 0.01f), at(rimR, 2, 0.01f), at(rimR, 4, 0.01f), at(rimR, 6, 0.01f), n, rim);
}

// ---------------------------------------------------------------------------------------
// generators

MeshData generateVehicleBody(const MeshDesc& desc);  // vehicle_meshes.cpp
Vec3 vehicleBodySize(MeshKind kind);                 // vehicle_meshes.cpp

// The cone and forks generators scale their built-in measurements by dividing the wanted size by
// these same figures (0.5 and 0.75, and 1.2), so a change here has to be made there too.
Vec3 naturalSize(MeshKind kind) {
  if (isVehicleKind(kind)) return vehicleBodySize(kind);
  switch (kind) {
    case MeshKind::Box:
      return {1, 1, 1};
    case MeshKind::Cylinder:
      return {1, 1, 1};
    case MeshKind::Plane:
      return {10, 0, 10};
    case MeshKind::Ramp:
      return {4, 1, 6};
    case MeshKind::Wheel:
      return {0.24f, 0.66f, 0.66f};
    case MeshKind::Cone:
      return {0.5f, 0.75f, 0.5f};
    case MeshKind::Sphere:
      return {1, 1, 1};
    case MeshKind::Frame:
      return {2.8f, 0.02f, 5.4f};
    case MeshKind::Arrow:
      return {1.0f, 0.02f, 2.4f};
    case MeshKind::Barrier:
      return {4.0f, 0.14f, 0.14f};
    case MeshKind::Forks:
      return {1.0f, 1.2f, 1.2f};
    default:
      break;
  }
  return {1, 1, 1};
}

namespace {

// Each axis falls back on its own, and a negative value counts as unset. A ramp asked for as {0,
// 2, 0} becomes {4, 2, 6}.
Vec3 resolvedSize(const MeshDesc& d) {
  Vec3 n = naturalSize(d.kind);
  return {d.size.x > 0 ? d.size.x : n.x, d.size.y > 0 ? d.size.y : n.y,
          d.size.z > 0 ? d.size.z : n.z};
}

using Paint = MeshBuilder::Paint;

void plane(MeshBuilder& b, Vec3 s, int segs) {
  // The quad count grows with the square of this: the limit of 64 already means 4096 quads.
  segs = std::clamp(segs, 1, 64);
  for (int i = 0; i < segs; ++i)
    for (int j = 0; j < segs; ++j) {
      // One cell's far edge and the next cell's near edge come from the same expression, so they
      // are equal to the last bit and leave no cracks.
      float x0 = -s.x / 2 + s.x * i / segs, x1 = -s.x / 2 + s.x * (i + 1) / segs;
      float z0 = -s.z / 2 + s.z * j / segs, z1 = -s.z / 2 + s.z * (j + 1) / segs;
      b.quad({x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}, {0, 1, 0}, Paint{});
    }
}

void ramp(MeshBuilder& b, Vec3 s) {
  float hx = s.x / 2, hy = s.y / 2, hz = s.z / 2;
  Paint p;
  Vec3 bl{-hx, -hy, -hz}, br{hx, -hy, -hz}, fl{-hx, -hy, hz}, fr{hx, -hy, hz};
  // The back has no upper corners: the slope starts at the bottom edge, so the solid has five
  // faces and triangular sides.
  Vec3 tl{-hx, hy, hz}, tr{hx, hy, hz};
  b.quad(bl, br, fr, fl, {0, -1, 0}, p);
  // Perpendicular to the slope: at natural size it is (0, 6, -1) against a slope direction of (0,
  // 1, 6), whose dot product is 0. quad normalizes it.
  b.quad(bl, br, tr, tl, Vec3{0, s.z, -s.y}, p);
  b.quad(fl, fr, tr, tl, {0, 0, 1}, p);
  b.triangle(bl, fl, tl, {-1, 0, 0}, p);
  b.triangle(br, fr, tr, {1, 0, 0}, p);
}

void cone(MeshBuilder& b, Vec3 s, int segs) {
  // Factors from the natural cone to the wanted size. Heights and radii below are in the natural
  // cone's metres, measured up from the ground at y0.
  float sx = s.x / 0.5f, sy = s.y / 0.75f, sz = s.z / 0.5f;
  float y0 = -s.y / 2;
  Paint base{{0.12f, 0.12f, 0.12f}, 0, 0, 0.1f};
  b.box({0, y0 + 0.02f * sy, 0}, {0.5f * sx, 0.04f * sy, 0.5f * sz}, base);
  // Stacked bands: orange, white reflective band, orange; radius shrinks with height.
  struct Band {
    float h0, h1;
    Color c;
    float emission;
  };
  const Band bands[] = {{0.04f, 0.32f, {1, 0.42f, 0.05f}, 0},
                        {0.32f, 0.47f, {0.96f, 0.96f, 0.96f}, 0.15f},
                        {0.47f, 0.75f, {1, 0.42f, 0.05f}, 0}};
  // Falls in a straight line from 0.2 at the top of the base plate (0.04) to 0.035 at the tip
  // (0.75). At 0.32, where the white band starts, it gives about 0.135. Neighbouring bands use the
  // same height at their joint, so their edges meet.
  auto radius = [](float h) { return 0.2f + (0.035f - 0.2f) * (h - 0.04f) / 0.71f; };
  for (const Band& band : bands) {
    Paint p{band.c, 1, band.emission, 0.3f};
    float r0 = radius(band.h0), r1 = radius(band.h1);
    for (int i = 0; i < segs; ++i) {
      float a0 = 2 * kPi * i / segs, a1 = 2 * kPi * (i + 1) / segs;
      Vec3 p00{std::cos(a0) * r0 * sx, y0 + band.h0 * sy, std::sin(a0) * r0 * sz};
      Vec3 p10{std::cos(a1) * r0 * sx, y0 + band.h0 * sy, std::sin(a1) * r0 * sz};
      Vec3 p01{std::cos(a0) * r1 * sx, y0 + band.h1 * sy, std::sin(a0) * r1 * sz};
      Vec3 p11{std::cos(a1) * r1 * sx, y0 + band.h1 * sy, std::sin(a1) * r1 * sz};
      float am = (a0 + a1) / 2;
      // 0.23 is the slope of the natural cone's side: the radius shrinks by 0.165 over a height of
      // 0.71.
      Vec3 n{std::cos(am), 0.23f, std::sin(am)};
      b.quad(p00, p10, p11, p01, n, p);
    }
  }
  Paint top{bands[2].c, 1, 0, 0.3f};
  float rt = radius(0.75f);
  for (int i = 0; i < segs; ++i) {
    float a0 = 2 * kPi * i / segs, a1 = 2 * kPi * (i + 1) / segs;
    b.triangle({0, y0 + 0.75f * sy, 0},
               {std::cos(a0) * rt * sx, y0 + 0.75f * sy, std::sin(a0) * rt * sz},
               {std::cos(a1) * rt * sx, y0 + 0.75f * sy, std::sin(a1) * rt * sz}, {0, 1, 0}, top);
  }
}

// With an odd number of rings there is none at the equator, and a coarse sphere would come out
// narrower than its bounds: below full detail the two rings either side of it are pushed out to
// the full width, so a far-off sphere keeps its outline (a band with a cap at each end).
void sphere(MeshData& out, MeshBuilder& b, Vec3 s, int segs, bool keepWidth, int rings = 0) {
  (void)b;
  // Twice as many sides as rings keeps the faces roughly square: 16 segments give 8 rings.
  if (rings <= 0) rings = std::max(segs / 2, 3);
  Paint p;
  // Indices are offset by what the mesh already holds, so the sphere can be appended to other
  // geometry.
  uint32_t base = static_cast<uint32_t>(out.vertices.size());
  for (int r = 0; r <= rings; ++r) {
    float phi = kPi * r / rings;
    // With 3 rings this picks r = 1 and r = 2, at 60 and 120 degrees, where the sine is 0.866. A
    // reach of 1.155 brings them to full width; height is not scaled, so the vertical bounds hold.
    bool widen = keepWidth && rings % 2 == 1 && (2 * r == rings - 1 || 2 * r == rings + 1);
    float reach = widen ? 1.0f / std::sin(phi) : 1.0f;
    // Runs one past the last segment: the seam has two vertices in the same place, one with u = 0
    // and one with u at its end, so the texture does not run backwards across the last strip.
    for (int i = 0; i <= segs; ++i) {
      float th = 2 * kPi * i / segs;
      Vec3 n{std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th)};
      Vertex v{};
      v.px = n.x * reach * s.x / 2, v.py = n.y * s.y / 2, v.pz = n.z * reach * s.z / 2;
      // Dividing by the size keeps normals perpendicular when the sphere is stretched into an
      // ellipsoid. It needs a non-zero size on each axis, which resolvedSize provides.
      Vec3 nn = Vec3{n.x / s.x, n.y / s.y, n.z / s.z}.normalized();
      v.nx = nn.x, v.ny = nn.y, v.nz = nn.z;
      v.u = static_cast<float>(i) / segs * kPi * s.x;
      v.v = static_cast<float>(r) / rings * kPi * s.y / 2;
      v.r = v.g = v.b = v.paint = 255;
      // The default Paint's shine of 0.2 as a byte (0.2 * 255).
      v.shine = 51;
      out.vertices.push_back(v);
    }
  }
  for (int r = 0; r < rings; ++r)
    for (int i = 0; i < segs; ++i) {
      // a is on ring r and c is directly below it; the step is segs + 1 because of the extra seam
      // vertex.
      uint32_t a = base + r * (segs + 1) + i, c = a + segs + 1;
      // Same front-face convention as the builder: cross(b - a, c - a) points outward. The rings at
      // the poles collapse to a point, so each pole band needs only one triangle per segment.
      if (r > 0) out.indices.insert(out.indices.end(), {a, a + 1, c});
      if (r < rings - 1) out.indices.insert(out.indices.end(), {a + 1, c + 1, c});
    }
}

void frame(MeshBuilder& b, Vec3 s, float t) {
  // Painted strips: top faces plus the outer edges (seen at grazing angles), nothing underneath.
  t = std::min(t, std::min(s.x, s.z) / 2);
  Paint p{Color::white(), 1, 0, 0.1f};
  float hx = s.x / 2, hz = s.z / 2, hy = s.y / 2;
  Vec3 o[4] = {{-hx, hy, -hz}, {hx, hy, -hz}, {hx, hy, hz}, {-hx, hy, hz}};
  Vec3 in[4] = {
      {-hx + t, hy, -hz + t}, {hx - t, hy, -hz + t}, {hx - t, hy, hz - t}, {-hx + t, hy, hz - t}};
  Vec3 down{0, -s.y, 0};
  for (int i = 0; i < 4; ++i) {
    int j = (i + 1) % 4;
    // Corners are mitred: neighbouring strips meet along the line from outer to inner corner and
    // do not overlap.
    b.quad(o[i], o[j], in[j], in[i], {0, 1, 0}, p);
    // The outline is centred on the origin, so the middle of an outer edge, flattened to y = 0,
    // points straight out of it.
    Vec3 mid = (o[i] + o[j]) * 0.5f;
    b.quad(o[i], o[j], o[j] + down, o[i] + down, Vec3{mid.x, 0, mid.z}, p);
  }
}

void arrow(MeshBuilder& b, Vec3 s) {
  Paint p{Color::white(), 1, 0, 0.1f};
  float hy = s.y / 2, hz = s.z / 2;
  // At the natural 2.4 m length the head takes 1.008 m and the shaft runs from -1.2 to 0.192,
  // exactly where the head begins.
  float headLen = s.z * 0.42f, shaftW = s.x * 0.36f;
  b.box({0, 0, -hz + (s.z - headLen) / 2}, {shaftW, s.y, s.z - headLen}, p);
  Vec3 tip{0, hy, hz}, l{-s.x / 2, hy, hz - headLen}, r{s.x / 2, hy, hz - headLen};
  Vec3 down{0, -s.y, 0};
  b.triangle(tip, l, r, {0, 1, 0}, p);
  b.triangle(tip + down, l + down, r + down, {0, -1, 0}, p);
  b.quad(l, r, r + down, l + down, {0, 0, -1}, p);
  // Up crossed with the edge gives the outward side on the left; the right edge swaps the operands
  // because it is the mirror image.
  b.quad(tip, l, l + down, tip + down, cross(Vec3{0, 1, 0}, l - tip), p);
  b.quad(tip, r, r + down, tip + down, cross(r - tip, Vec3{0, 1, 0}), p);
}

void barrier(MeshBuilder& b, Vec3 s) {
  // Stripes are about 0.5 m wide but stretch to fit whole ones: 4 m gives 8 of 0.5, 4.3 m gives 9
  // of about 0.48. Short arms still get both colours.
  int stripes = std::max(2, static_cast<int>(std::round(s.x / 0.5f)));
  float w = s.x / stripes;
  for (int i = 0; i < stripes; ++i) {
    Color c = i % 2 ? Color{0.95f, 0.95f, 0.95f} : Color{0.85f, 0.08f, 0.06f};
    b.box({-s.x / 2 + w * (i + 0.5f), 0, 0}, {w, s.y, s.z}, Paint{c, 1, 0.05f, 0.4f});
  }
}

void forks(MeshBuilder& b, Vec3 s) {
  // Measurements below are for the natural 1 by 1.2 by 1.2 m forks, taken from the bottom rear
  // edge.
  float sx = s.x, sy = s.y / 1.2f, sz = s.z / 1.2f;
  Paint steel{{0.2f, 0.2f, 0.22f}, 1, 0, 0.7f};
  float y0 = -s.y / 2, z0 = -s.z / 2;
  // Carriage plate at the back, two tines reaching forward along the ground.
  b.box({0, y0 + 0.6f * sy, z0 + 0.04f * sz}, {sx, 0.5f * sy, 0.08f * sz}, steel);
  for (float x : {-0.3f, 0.3f}) {
    b.box({x * sx, y0 + 0.6f * sy, z0 + 0.1f * sz}, {0.1f * sx, 1.2f * sy, 0.05f * sz}, steel);
    b.box({x * sx, y0 + 0.03f * sy, z0 + 0.6f * sz}, {0.1f * sx, 0.05f * sy, 1.2f * sz}, steel);
  }
}

}  // namespace

bool hasDetailLevels(MeshKind kind) {
  return isVehicleKind(kind) || kind == MeshKind::Cylinder || kind == MeshKind::Sphere ||
         kind == MeshKind::Cone || kind == MeshKind::Wheel || kind == MeshKind::Forks;
}

// Has to agree with generateMesh. Wheel is absent because its far and distant levels both use the
// same pair of simpleWheel calls.
bool hasDistantLevel(MeshKind kind) {
  return isVehicleKind(kind) || kind == MeshKind::Cylinder || kind == MeshKind::Cone ||
         kind == MeshKind::Sphere;
}

MeshData generateMesh(const MeshDesc& desc) {
  if (isVehicleKind(desc.kind)) return generateVehicleBody(desc);
  MeshData out;
  MeshBuilder b(out, desc.detail);
  Vec3 s = resolvedSize(desc);
  // Round shapes lose segments with detail: half far away, a handful far off and for shadows.
  auto segments = [&](int full) {
    int n = desc.segments > 0 ? desc.segments : full;
    // Far off a pole or a trunk is a pixel or two wide: four sides show it as well as sixteen.
    return desc.detail >= MeshDesc::kFull      ? n
           : desc.detail == MeshDesc::kFar     ? std::max(n / 2, 8)
           : desc.detail == MeshDesc::kDistant ? std::max(n / 4, 4)
                                               : std::max(n / 3, 6);
  };
  switch (desc.kind) {
    case MeshKind::Box:
      b.box({}, s, Paint{});
      break;
    case MeshKind::Cylinder: {
      // Built with a diameter of 1 and stretched afterwards, which allows oval cross-sections. The
      // height is already final, so y is left alone below.
      b.cylinder({}, 0.5f, s.y, segments(16), 1, Paint{}, Paint{});
      for (Vertex& v : out.vertices) {
        v.px *= s.x;
        v.pz *= s.z;
        // Normals scale by the inverse of the stretch: with a size of 2 by 1, a normal at 45
        // degrees becomes about (0.447, 0, 0.894).
        Vec3 n = Vec3{v.nx / s.x, v.ny, v.nz / s.z}.normalized();
        v.nx = n.x, v.ny = n.y, v.nz = n.z;
      }
      break;
    }
    case MeshKind::Plane:
      // Here segments means cells per side, and detail does not reduce it.
      plane(b, s, desc.segments > 0 ? desc.segments : 1);
      break;
    case MeshKind::Ramp:
      ramp(b, s);
      break;
    case MeshKind::Wheel:
      // Width comes from x and diameter from y; z is not used. The full wheel gives way to two
      // one-sided simple wheels, then to a bare eight-sided cylinder for shadows.
      if (desc.detail >= MeshDesc::kFull)
        b.wheel({}, s.y / 2, s.x, segments(20));
      else if (desc.detail >= MeshDesc::kDistant)
        for (float side : {-1.0f, 1.0f}) b.simpleWheel({}, s.y / 2, s.x, side);
      else
        b.cylinder({}, s.y / 2, s.x, 8, 0, Paint{}, Paint{});
      break;
    case MeshKind::Cone:
      cone(b, s, segments(12));
      break;
    case MeshKind::Sphere:
      // Far off, eight sides in three rings (a band and two caps, 32 triangles against the far
      // level's 48); four sides would show as a diamond.
      if (desc.detail == MeshDesc::kDistant)
        sphere(out, b, s, std::max(segments(16), 8), true, 3);
      else
        sphere(out, b, s, segments(16), desc.detail < MeshDesc::kFull);
      break;
    case MeshKind::Frame:
      frame(b, s, desc.thickness > 0 ? desc.thickness : 0.12f);
      break;
    case MeshKind::Arrow:
      arrow(b, s);
      break;
    case MeshKind::Barrier:
      barrier(b, s);
      break;
    case MeshKind::Forks:
      forks(b, s);
      break;
    default:
      break;
  }
  // Must stay after the switch, since the cylinder case still moves vertices there.
  out.computeBounds();
  return out;
}

}  // namespace pf
