// Vehicle bodies assembled from parts: a lower body with wheel arches, a cabin with sloped screens,
// glass, bumpers, lights and a few kind-specific pieces (pickup bed, bus windows, truck box,
// forklift mast). Bodywork is white with paint 1, so the material colour repaints it; glass, trim
// and lights keep their own colours. Wheels are separate objects unless MeshDesc::wheels bakes them
// in.
#include <algorithm>
#include <vector>

#include "platform/render/mesh.h"

namespace pf {

namespace {

using Paint = MeshBuilder::Paint;
using Prism = MeshBuilder::Prism;

const Paint kBody{Color::white(), 1, 0, 0.75f};
const Paint kGlass{{0.14f, 0.18f, 0.24f}, 0, 0, 1.0f};
const Paint kTrim{{0.12f, 0.12f, 0.13f}, 0, 0, 0.25f};
const Paint kChrome{{0.72f, 0.73f, 0.75f}, 0, 0, 1.0f};
const Paint kHeadlight{{1.0f, 0.97f, 0.86f}, 0, 1.0f, 1.0f};
const Paint kTaillight{{0.78f, 0.05f, 0.04f}, 0, 0.7f, 0.8f};
const Paint kIndicator{{1.0f, 0.55f, 0.08f}, 0, 0.5f, 0.8f};
const Paint kLiner{{0.03f, 0.03f, 0.03f}, 0, 0, 0};
const Paint kPlate{{0.92f, 0.92f, 0.86f}, 0, 0, 0.3f};

Vec3 lerp3(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

// Point (f along a->b, g from the a-b edge towards d-c) on the quad a-b-c-d.
Vec3 onQuad(const Vec3 q[4], float f, float g) {
  // Blends along both lengthwise edges first, then across. The second edge is read as q[3] to q[2]
  // so that f runs the same way on both. With f 0.5 and g 0 the result is the middle of the a-b
  // edge; with g 1 it is the middle of d-c.
  return lerp3(lerp3(q[0], q[1], f), lerp3(q[3], q[2], f), g);
}

// Places a rectangle on a face by fractions of that face, so it leans and narrows with the
// bodywork when the body's measurements change. The corners keep the order of q, and n must be the
// normal of the same face.
void pane(MeshBuilder& b, const Vec3 q[4], Vec3 n, float f0, float f1, float g0, float g1,
          const Paint& p, float margin = 0.0f, float lift = 0.012f) {
  b.inset(onQuad(q, f0, g0), onQuad(q, f1, g0), onQuad(q, f1, g1), onQuad(q, f0, g1), n, margin,
          lift, p);
}

// Face corners of a prism in a consistent order: along the face's length first, then up.
struct Faces {
  // In each array, corners 0 and 1 are the lower edge and 3 and 2 the upper edge above them, which
  // is the order onQuad() expects.
  Vec3 front[4], back[4], right[4], left[4];
};
// Fixes what f means for the callers of pane(): on the front and back it grows from left to right,
// on both sides from rear to front. So f near 1 is the windscreen end on the right and on the left
// alike.
Faces facesOf(const Prism& p) {
  Faces f;
  // front: left to right at z1; back: left to right at z0; sides: rear to front.
  Vec3 fr[4] = {p.b[3], p.b[2], p.t[2], p.t[3]};
  Vec3 bk[4] = {p.b[0], p.b[1], p.t[1], p.t[0]};
  Vec3 rt[4] = {p.b[1], p.b[2], p.t[2], p.t[1]};
  Vec3 lf[4] = {p.b[0], p.b[3], p.t[3], p.t[0]};
  std::copy(fr, fr + 4, f.front);
  std::copy(bk, bk + 4, f.back);
  std::copy(rt, rt + 4, f.right);
  std::copy(lf, lf + 4, f.left);
  return f;
}

struct Axle {
  float z, radius;
};

// Lower body from z0 (rear) to z1 (front) between y0 and y1, cut out over each axle.
void lowerBody(MeshBuilder& b, float z0, float z1, float y0, float y1, float hw,
               std::vector<Axle> axles, const Paint& paint = kBody) {
  // The loop below walks from rear to front, but callers list the front axle first. Unsorted, the
  // walk would jump past the rear arch and the body between the axles would be lost.
  std::sort(axles.begin(), axles.end(), [](Axle a, Axle c) { return a.z < c.z; });
  float z = z0;
  // Adds the full-height block between two z positions. Spans of 0.001 or less, negative ones
  // included, add nothing, so an arch that touches the end of the body leaves no sliver there.
  auto solid = [&](float a, float c) {
    if (c - a > 1e-3f) b.box({0, (y0 + y1) / 2, (a + c) / 2}, {hw * 2, y1 - y0, c - a}, paint);
  };
  // Far off the arches are a pixel or two: one block, the wheels' discs on its sides.
  if (b.detail() == MeshDesc::kDistant) {
    solid(z0, z1);
    return;
  }
  // For the car, with axles at -1.32 and 1.38 and radius 0.32, each arch reaches 0.358 either side
  // of its axle. The solid blocks are then -2.25 to -1.678, -0.962 to 1.022 and 1.738 to 2.25.
  for (Axle ax : axles) {
    float archHalf = ax.radius * 1.12f, archTop = ax.radius * 2 + 0.05f;
    // Arches are cut off at the ends of the body. The forklift's rear arch would start at -1.056
    // but is held at -1.0, so no solid block remains behind it.
    float a = std::max(z0, ax.z - archHalf), c = std::min(z1, ax.z + archHalf);
    solid(z, a);
    // Closes the body above the arch when there is room. The car's arch tops out at 0.69 under a
    // top of 0.8, leaving a strip 0.11 high; the sports car's reaches 0.73, above its 0.68, so the
    // cut goes right through and the next layer of bodywork closes it.
    if (archTop < y1)
      b.box({0, (archTop + y1) / 2, (a + c) / 2}, {hw * 2, y1 - archTop, c - a}, paint);
    // The dark block inside the arch stops the view through the body from side to side. It is 0.3
    // narrower than the body on each side to make room for the wheels: on the car it ends at 0.6,
    // and the wheels begin at 0.66.
    float linerTop = std::min(archTop, y1);
    if (b.detail() >= MeshDesc::kFar)
      b.box({0, (y0 + linerTop) / 2, (a + c) / 2}, {(hw - 0.3f) * 2, linerTop - y0, c - a}, kLiner);
    // The next solid block starts where this arch ends.
    z = c;
  }
  solid(z, z1);
}

// Detail levels: everything at full; far drops small trim; distant draws lights as flat faces;
// the shadow caster keeps only the volumes.
void lights(MeshBuilder& b, float zFront, float zRear, float y, float x, Vec3 headSize,
            Vec3 tailSize) {
  // Detail levels compare as numbers, with kFull the highest. A level below kDistant is the shadow
  // caster, which gets no lamps.
  if (b.detail() < MeshDesc::kDistant) return;
  for (float s : {-1.0f, 1.0f}) {
    if (b.detail() == MeshDesc::kDistant) {
      // Only the faces seen from the front and the back, where the boxes' faces lie.
      auto face = [&](Vec3 c, Vec3 size, float dir, const Paint& p) {
        float hx = size.x / 2, hy = size.y / 2;
        b.quad(c + Vec3{-hx, -hy, 0}, c + Vec3{hx, -hy, 0}, c + Vec3{hx, hy, 0},
               c + Vec3{-hx, hy, 0}, {0, 0, dir}, p);
      };
      // Matches the outer face of the box drawn at closer levels: its centre is headSize.z / 2 -
      // 0.02 beyond zFront, and half its depth comes on top. For the car that is 2.25 + 0.06 -
      // 0.02 = 2.29, so lamps do not shift when the level changes.
      face({s * x, y, zFront + headSize.z - 0.02f}, headSize, 1, kHeadlight);
      face({s * x, y, zRear - tailSize.z + 0.02f}, tailSize, -1, kTaillight);
      continue;
    }
    // Each lamp is sunk 0.02 into the bodywork, so no gap shows behind it. The x passed in is the
    // centre of the lamp, and both head and tail lamps use the same x and y.
    b.box({s * x, y, zFront + headSize.z / 2 - 0.02f}, headSize, kHeadlight);
    b.box({s * x, y, zRear - tailSize.z / 2 + 0.02f}, tailSize, kTaillight);
    // The indicator's inner edge touches the headlight's outer edge. On the car the headlight ends
    // at 0.6 + 0.21 = 0.81 and the indicator runs from there to 0.89, still inside the half width
    // of 0.9.
    if (b.detail() >= MeshDesc::kFull)
      b.box({s * (x + headSize.x / 2 + 0.04f), y, zFront + 0.01f},
            {0.08f, headSize.y * 0.8f, 0.04f}, kIndicator);
  }
}

void bumpers(MeshBuilder& b, float zFront, float zRear, float y, float width, float height) {
  if (b.detail() < MeshDesc::kDistant) return;
  // The bumper runs from 0.03 inside the body to 0.13 outside it. The plates below depend on this:
  // centred 0.14 out and 0.02 deep, they start exactly at the bumper's outer face.
  b.box({0, y, zFront + 0.05f}, {width, height, 0.16f}, kTrim);
  b.box({0, y, zRear - 0.05f}, {width, height, 0.16f}, kTrim);
  if (b.detail() < MeshDesc::kFull) return;
  b.box({0, y + 0.01f, zFront + 0.14f}, {0.52f, 0.12f, 0.02f}, kPlate);
  b.box({0, y + 0.01f, zRear - 0.14f}, {0.52f, 0.12f, 0.02f}, kPlate);
}

// Small parts: only at full detail.
void trim(MeshBuilder& b, Vec3 c, Vec3 s, const MeshBuilder::Paint& p) {
  if (b.detail() >= MeshDesc::kFull) b.box(c, s, p);
}

// Goes through trim(), so mirrors exist only at full detail and do not widen the bounds of the
// simpler levels.
void mirrors(MeshBuilder& b, float x, float y, float z) {
  for (float s : {-1.0f, 1.0f}) trim(b, {s * x, y, z}, {0.14f, 0.11f, 0.2f}, kBody);
}

// Glass all round a car cabin: windscreen, rear window and two side panes split by the middle
// pillar.
void cabinGlass(MeshBuilder& b, const Prism& c, float pillar) {
  Faces f = facesOf(c);
  pane(b, f.front, c.n[Prism::Front], 0.04f, 0.96f, 0.06f, 0.92f, kGlass);
  pane(b, f.back, c.n[Prism::Back], 0.06f, 0.94f, 0.1f, 0.88f, kGlass);
  // The arrays decay to pointers inside the pairs, so q points into f, which has to stay alive
  // through the loop.
  for (auto [q, n] : {std::pair{f.right, c.n[Prism::Right]}, std::pair{f.left, c.n[Prism::Left]}}) {
    pane(b, q, n, 0.05f, pillar - 0.03f, 0.08f, 0.86f, kGlass);
    pane(b, q, n, pillar + 0.03f, 0.95f, 0.08f, 0.86f, kGlass);
  }
}

void doorLines(MeshBuilder& b, float hw, float y0, float y1, std::initializer_list<float> zs) {
  if (b.detail() < MeshDesc::kFull) return;
  for (float z : zs)
    for (float s : {-1.0f, 1.0f}) {
      // The line is sunk 0.002 into the side and stands 0.008 proud of it. hw must therefore be
      // the half width of the lower body, or the lines float or vanish.
      b.box({s * (hw + 0.003f), (y0 + y1) / 2, z}, {0.01f, y1 - y0, 0.018f}, kLiner);
      b.box({s * (hw + 0.01f), y1 - 0.1f, z + 0.2f}, {0.02f, 0.04f, 0.16f}, kChrome);
    }
}

// ----------------------------------------------------------------------------------------- bodies

void car(MeshBuilder& b, const VehicleLayout& l) {
  // Half length and half width. The layers are stacked by height, 0.28 to 0.8, 0.8 to 0.86 and
  // 0.86 to 1.45, so moving one boundary means changing both layers that meet there.
  float hz = 2.25f, hw = 0.9f;
  lowerBody(b, -hz, hz, 0.28f, 0.8f, hw,
            {{l.frontAxleZ, l.wheelRadius}, {l.rearAxleZ, l.wheelRadius}});
  b.taperedBox(0.8f, 0.86f, -hz, hz, -hz + 0.05f, hz - 0.12f, hw, hw - 0.02f, 0,
               kBody);  // shoulder line
  // The base runs from -1.25 to 0.8 and the roof from -0.8 to 0.15. The difference gives the
  // slopes: the windscreen leans back by 0.65 and the rear window forward by 0.45.
  Prism c = b.taperedBox(0.86f, 1.45f, -1.25f, 0.8f, -0.8f, 0.15f, hw - 0.05f, 0.7f, 0, kBody);
  cabinGlass(b, c, 0.48f);
  lights(b, hz, -hz, 0.68f, 0.6f, {0.42f, 0.13f, 0.06f}, {0.42f, 0.14f, 0.06f});
  trim(b, {0, 0.62f, hz + 0.01f}, {0.7f, 0.16f, 0.04f}, kTrim);  // grille
  bumpers(b, hz, -hz, 0.38f, 1.84f, 0.22f);
  mirrors(b, 0.96f, 0.95f, 0.72f);
  doorLines(b, hw, 0.34f, 0.84f, {0.72f, -0.3f});
}

void hatchback(MeshBuilder& b, const VehicleLayout& l) {
  float hz = 1.95f, hw = 0.86f;
  lowerBody(b, -hz, hz, 0.28f, 0.84f, hw,
            {{l.frontAxleZ, l.wheelRadius}, {l.rearAxleZ, l.wheelRadius}});
  b.taperedBox(0.84f, 0.9f, -hz, hz, -hz + 0.03f, hz - 0.15f, hw, hw - 0.02f, 0, kBody);
  Prism c =
      b.taperedBox(0.9f, 1.5f, -hz + 0.02f, 0.6f, -hz + 0.28f, -0.12f, hw - 0.04f, 0.7f, 0, kBody);
  cabinGlass(b, c, 0.5f);
  // The tail lamps sit higher and further out than the headlights, which lights() cannot express
  // with its single x and y. These lamps stay boxes at kDistant, and the shadow caster leaves the
  // loop on its first pass.
  for (float s : {-1.0f, 1.0f}) {
    if (b.detail() < MeshDesc::kDistant) break;
    b.box({s * 0.58f, 0.74f, hz + 0.01f}, {0.36f, 0.16f, 0.06f}, kHeadlight);
    b.box({s * 0.72f, 0.95f, -hz + 0.0f}, {0.16f, 0.3f, 0.06f}, kTaillight);
  }
  trim(b, {0, 0.64f, hz + 0.01f}, {0.6f, 0.12f, 0.04f}, kTrim);
  bumpers(b, hz, -hz, 0.38f, 1.74f, 0.22f);
  mirrors(b, 0.92f, 0.98f, 0.55f);
  doorLines(b, hw, 0.34f, 0.88f, {0.52f});
}

void sportsCar(MeshBuilder& b, const VehicleLayout& l) {
  float hz = 2.2f, hw = 0.95f;
  lowerBody(b, -hz, hz, 0.2f, 0.68f, hw,
            {{l.frontAxleZ, l.wheelRadius}, {l.rearAxleZ, l.wheelRadius}});
  b.taperedBox(0.68f, 0.76f, -hz, hz, -hz + 0.05f, hz - 0.35f, hw, hw - 0.04f, 0,
               kBody);  // long bonnet
  Prism c = b.taperedBox(0.76f, 1.18f, -1.45f, 0.55f, -1.0f, -0.35f, hw - 0.1f, 0.62f, 0, kBody);
  Faces f = facesOf(c);
  pane(b, f.front, c.n[Prism::Front], 0.04f, 0.96f, 0.05f, 0.95f, kGlass);
  pane(b, f.back, c.n[Prism::Back], 0.1f, 0.9f, 0.1f, 0.85f, kGlass);
  // One pane per side with no middle pillar, which is why cabinGlass() is not used here.
  pane(b, f.right, c.n[Prism::Right], 0.15f, 0.95f, 0.1f, 0.85f, kGlass);
  pane(b, f.left, c.n[Prism::Left], 0.15f, 0.95f, 0.1f, 0.85f, kGlass);
  lights(b, hz, -hz, 0.55f, 0.66f, {0.46f, 0.08f, 0.06f}, {0.5f, 0.08f, 0.06f});
  bumpers(b, hz, -hz, 0.3f, 1.92f, 0.16f);
  for (float s : {-1.0f, 1.0f}) {
    trim(b, {s * 0.6f, 0.8f, -2.0f}, {0.06f, 0.2f, 0.12f}, kTrim);             // spoiler posts
    trim(b, {s * (hw + 0.004f), 0.48f, -0.9f}, {0.01f, 0.16f, 0.5f}, kLiner);  // side intakes
  }
  // The wing is a plain box and so stays at every level, the shadow included, while its posts are
  // trim. The posts reach 0.9 and the wing starts at 0.895, so they join.
  b.box({0, 0.92f, -2.02f}, {1.76f, 0.05f, 0.32f}, kBody);  // spoiler wing
  mirrors(b, 1.0f, 0.86f, 0.42f);
  doorLines(b, hw, 0.28f, 0.72f, {0.5f});
}

void pickup(MeshBuilder& b, const VehicleLayout& l) {
  float hz = 2.65f, hw = 0.97f;
  lowerBody(b, -hz, hz, 0.42f, 1.05f, hw,
            {{l.frontAxleZ, l.wheelRadius}, {l.rearAxleZ, l.wheelRadius}});
  Prism c = b.taperedBox(1.05f, 1.85f, -0.4f, 1.05f, -0.36f, 0.5f, hw - 0.02f, 0.86f, 0, kBody);
  cabinGlass(b, c, 0.5f);
  // Open bed behind the cab.
  b.box({0, 1.06f, -1.55f}, {hw * 2 - 0.16f, 0.02f, 2.15f}, kTrim);
  // The bed is not hollowed out of the lower body: its walls stand on top of it, from 1.05 to
  // 1.43. The side walls are flush with the body at hw and run from the tailgate's outer face to
  // the wall behind the cab.
  for (float s : {-1.0f, 1.0f})
    b.box({s * (hw - 0.04f), 1.24f, -1.54f}, {0.08f, 0.38f, 2.22f}, kBody);
  b.box({0, 1.24f, -hz + 0.04f}, {hw * 2, 0.38f, 0.08f}, kBody);
  b.box({0, 1.24f, -0.45f}, {hw * 2 - 0.16f, 0.38f, 0.06f}, kBody);
  lights(b, hz, -hz, 0.88f, 0.64f, {0.38f, 0.18f, 0.06f}, {0.14f, 0.3f, 0.06f});
  trim(b, {0, 0.84f, hz + 0.01f}, {0.84f, 0.3f, 0.05f}, kChrome);  // big grille
  bumpers(b, hz, -hz, 0.52f, 2.0f, 0.24f);
  mirrors(b, 1.03f, 1.25f, 0.95f);
  doorLines(b, hw, 0.48f, 1.08f, {1.05f, 0.25f});
}

void van(MeshBuilder& b, const VehicleLayout& l) {
  float hz = 2.5f, hw = 1.0f;
  lowerBody(b, -hz, hz, 0.38f, 1.0f, hw,
            {{l.frontAxleZ, l.wheelRadius}, {l.rearAxleZ, l.wheelRadius}});
  // Starts at 1.3, inside the cabin's base that reaches 1.35, so no seam opens between them.
  b.taperedBox(1.0f, 1.08f, 1.3f, hz, 1.3f, hz - 0.2f, hw, hw - 0.03f, 0, kBody);  // short bonnet
  Prism c =
      b.taperedBox(1.0f, 2.35f, -hz, 1.35f, -hz + 0.02f, 0.45f, hw - 0.01f, hw - 0.06f, 0, kBody);
  Faces f = facesOf(c);
  pane(b, f.front, c.n[Prism::Front], 0.04f, 0.96f, 0.1f, 0.92f, kGlass);
  // Only the stretch beside the front seats is glazed; the rest of each side stays a closed panel.
  for (auto [q, n] : {std::pair{f.right, c.n[Prism::Right]}, std::pair{f.left, c.n[Prism::Left]}})
    pane(b, q, n, 0.7f, 0.9f, 0.08f, 0.6f, kGlass);
  pane(b, f.back, c.n[Prism::Back], 0.08f, 0.47f, 0.45f, 0.85f, kGlass);
  pane(b, f.back, c.n[Prism::Back], 0.53f, 0.92f, 0.45f, 0.85f, kGlass);
  pane(b, f.back, c.n[Prism::Back], 0.495f, 0.505f, 0.02f, 0.97f, kLiner);  // rear door split
  for (auto [q, n] : {std::pair{f.right, c.n[Prism::Right]}, std::pair{f.left, c.n[Prism::Left]}}) {
    // Drawn as very thin panes so that the lines follow the leaning side; the boxes of doorLines()
    // stand upright. A width of 0.004 on a base 3.85 long is about 0.015.
    pane(b, q, n, 0.3f, 0.304f, 0.0f, 0.95f, kLiner);  // sliding door
    pane(b, q, n, 0.66f, 0.664f, 0.0f, 0.95f, kLiner);
  }
  lights(b, hz, -hz, 0.9f, 0.68f, {0.34f, 0.16f, 0.06f}, {0.14f, 0.4f, 0.06f});
  trim(b, {0, 0.82f, hz + 0.01f}, {0.9f, 0.2f, 0.04f}, kTrim);
  bumpers(b, hz, -hz, 0.5f, 2.04f, 0.24f);
  mirrors(b, 1.07f, 1.55f, 1.2f);
}

void bus(MeshBuilder& b, const VehicleLayout& l) {
  float hz = 5.5f, hw = 1.25f;
  lowerBody(b, -hz, hz, 0.35f, 1.2f, hw,
            {{l.frontAxleZ, l.wheelRadius}, {l.rearAxleZ, l.wheelRadius}});
  Prism c = b.taperedBox(1.2f, 3.05f, -hz, hz, -hz + 0.04f, hz - 0.18f, hw, hw - 0.03f, 0, kBody);
  Faces f = facesOf(c);
  pane(b, f.front, c.n[Prism::Front], 0.03f, 0.97f, 0.12f, 0.8f, kGlass);
  pane(b, f.front, c.n[Prism::Front], 0.15f, 0.85f, 0.84f, 0.96f,
       Paint{{1.0f, 0.7f, 0.1f}, 0, 0.8f, 0.5f});
  pane(b, f.back, c.n[Prism::Back], 0.1f, 0.9f, 0.45f, 0.85f, kGlass);
  // A row of side windows; the passenger doors sit on the right near the front and in the middle.
  const int panes = 7;
  auto sideRow = [&](const Vec3* q, Vec3 n, bool right) {
    // On the right the row ends at 0.8 to leave room for the front door at 0.83 to 0.95. The same
    // seven slots are therefore narrower there: 0.76 / 7 = 0.109 of the length against 0.131 on
    // the left.
    float f0 = 0.04f, f1 = right ? 0.8f : 0.96f;
    for (int i = 0; i < panes; ++i) {
      float a = f0 + (f1 - f0) * i / panes, e = f0 + (f1 - f0) * (i + 1) / panes;
      // Slot 3 on the right belongs to the middle door, drawn after the loop from 0.374 to 0.466
      // and down to the bottom edge instead of starting at 0.18. Changing the number of panes
      // moves this door too.
      if (right && i == 3) continue;
      pane(b, q, n, a + 0.008f, e - 0.008f, 0.18f, 0.85f, kGlass);
    }
    if (right) {
      pane(b, q, n, f0 + (f1 - f0) * 3 / panes + 0.008f, f0 + (f1 - f0) * 4 / panes - 0.008f, 0.0f,
           0.85f, kGlass);
      pane(b, q, n, 0.83f, 0.95f, 0.0f, 0.88f, kGlass);
    }
  };
  sideRow(f.right, c.n[Prism::Right], true);
  sideRow(f.left, c.n[Prism::Left], false);
  // Covers the joint at 1.2 between the lower body and the upper one, reaching from 1.1 to 1.22.
  for (float s : {-1.0f, 1.0f})
    trim(b, {s * (hw + 0.006f), 1.16f, 0}, {0.012f, 0.12f, hz * 2 - 0.1f}, kTrim);
  // Stands on the roof at 3.05 and reaches 3.25, which makes it the top of the bus when bounds are
  // computed.
  b.box({0, 3.15f, -1.5f}, {1.6f, 0.2f, 2.4f}, Paint{{0.85f, 0.86f, 0.87f}, 0, 0, 0.4f});
  lights(b, hz, -hz, 0.8f, 0.9f, {0.36f, 0.18f, 0.06f}, {0.2f, 0.4f, 0.06f});
  bumpers(b, hz, -hz, 0.45f, 2.52f, 0.24f);
  mirrors(b, 1.35f, 2.4f, hz - 0.1f);
}

void truck(MeshBuilder& b, const VehicleLayout& l) {
  float hz = 3.8f, hw = 1.2f;
  float cabRear = 1.55f;
  // Only the cab has a lower body with an arch. The two rear axles run under the cargo box beside
  // the chassis, so they are not passed here.
  lowerBody(b, cabRear, hz, 0.55f, 1.45f, hw, {{l.frontAxleZ, l.wheelRadius}});
  Prism c =
      b.taperedBox(1.45f, 3.0f, cabRear, hz, cabRear + 0.02f, hz - 0.22f, hw, hw - 0.04f, 0, kBody);
  Faces f = facesOf(c);
  pane(b, f.front, c.n[Prism::Front], 0.04f, 0.96f, 0.15f, 0.75f, kGlass);
  for (auto [q, n] : {std::pair{f.right, c.n[Prism::Right]}, std::pair{f.left, c.n[Prism::Left]}})
    pane(b, q, n, 0.5f, 0.93f, 0.15f, 0.75f, kGlass);
  b.box({0, 2.92f, hz - 0.3f}, {2.0f, 0.14f, 0.3f}, kBody);  // sun visor
  // Chassis, cargo box, mud flaps.
  b.box({0, 0.78f, -0.2f}, {1.5f, 0.34f, 7.0f}, kTrim);
  Paint box{{0.93f, 0.93f, 0.91f}, 0.15f, 0, 0.3f};
  // The box spans 1.04 to 3.3 in height, 0.04 above the top of the wheels, and -3.8 to 1.5 in
  // length, which leaves a gap of 0.05 behind the cab. A larger wheel radius would push the tyres
  // into its floor.
  b.box({0, 2.17f, -1.15f}, {hw * 2 + 0.04f, 2.26f, 5.3f}, box);
  trim(b, {0, 2.17f, -3.81f}, {0.02f, 2.1f, 0.02f}, kLiner);
  trim(b, {0, 1.02f, -3.81f}, {2.3f, 0.06f, 0.03f}, kTrim);
  for (float s : {-1.0f, 1.0f}) {
    // Hangs behind the last axle: at -3.1 - 0.65 = -3.75, while the wheel ends at -3.6.
    trim(b, {s * 1.0f, 0.55f, l.rearAxle2Z - 0.65f}, {0.4f, 0.5f, 0.03f}, kLiner);
    trim(b, {s * (hw + 0.03f), 2.17f, -1.15f}, {0.01f, 0.08f, 5.2f},
         Paint{{0.85f, 0.2f, 0.1f}, 0, 0, 0.3f});
  }
  // The rear position is -3.78 rather than -hz, so the tail lamps end at -3.82, just 0.02 behind
  // the cargo box.
  lights(b, hz, -3.78f, 0.95f, 0.86f, {0.34f, 0.2f, 0.06f}, {0.18f, 0.24f, 0.06f});
  trim(b, {0, 1.0f, hz + 0.01f}, {1.2f, 0.5f, 0.04f}, kChrome);
  // Front bumper only; bumpers() would add one at the rear as well. As a plain box it also stays
  // in the shadow caster.
  b.box({0, 0.6f, hz + 0.06f}, {2.44f, 0.28f, 0.16f}, kTrim);
  mirrors(b, 1.32f, 2.3f, hz - 0.3f);
}

void forklift(MeshBuilder& b, const VehicleLayout& l) {
  float hw = 0.58f;
  lowerBody(b, -1.0f, 0.72f, 0.2f, 1.0f, hw,
            {{l.frontAxleZ, l.wheelRadius}, {l.rearAxleZ, l.wheelRadius}});
  Paint weight{{0.22f, 0.22f, 0.23f}, 0, 0, 0.3f};
  // Reaches from -1.3 to -0.98, overlapping the lower body by 0.02 so the two read as one piece.
  b.box({0, 0.72f, -1.14f}, {hw * 2, 0.96f, 0.32f}, weight);  // counterweight
  b.taperedBox(1.0f, 1.22f, -1.0f, -0.2f, -0.96f, -0.3f, hw, hw - 0.06f, 0, kBody);  // engine cover
  b.box({0, 1.28f, -0.4f}, {0.46f, 0.12f, 0.42f}, kTrim);                            // seat
  b.box({0, 1.52f, -0.6f}, {0.46f, 0.44f, 0.08f}, kTrim);
  trim(b, {0, 1.38f, 0.32f}, {0.3f, 0.04f, 0.3f}, kTrim);  // steering wheel
  for (float x : {-0.52f, 0.52f})
    for (float z : {-0.9f, 0.58f}) b.box({x, 1.6f, z}, {0.07f, 1.2f, 0.07f}, kTrim);  // guard posts
  b.box({0, 2.22f, -0.16f}, {1.12f, 0.06f, 1.56f}, kTrim);                            // guard roof
  for (float z : {-0.6f, -0.2f, 0.2f}) b.box({0, 2.26f, z}, {1.1f, 0.03f, 0.05f}, kBody);
  Paint steel{{0.25f, 0.26f, 0.28f}, 0, 0, 0.8f};
  for (float x : {-0.36f, 0.36f})
    b.box({x, 1.2f, 0.98f}, {0.1f, 2.2f, 0.12f}, steel);  // mast rails
  b.box({0, 2.25f, 0.98f}, {0.82f, 0.08f, 0.12f}, steel);
  b.box({0, 0.3f, 0.98f}, {0.82f, 0.1f, 0.12f}, steel);
  // What comes before this line is the shape that the shadow needs, mast and guard included. Parts
  // that should cast a shadow must be added above it.
  if (b.detail() < MeshDesc::kDistant) return;
  b.cylinder({0, 1.1f, 0.9f}, 0.05f, 1.6f, b.detail() >= MeshDesc::kFull ? 10 : 6, 1, kChrome,
             kChrome);  // lift cylinder
  for (float x : {-0.52f, 0.52f}) b.box({x, 2.0f, 0.64f}, {0.1f, 0.1f, 0.06f}, kHeadlight);
  b.cylinder({0, 2.34f, -0.7f}, 0.07f, 0.1f, b.detail() >= MeshDesc::kFull ? 10 : 6, 1, kIndicator,
             kIndicator);  // beacon
  // Mounted on the back of the counterweight at -1.3, not on the lower body, so they must move
  // with it.
  for (float s : {-1.0f, 1.0f}) b.box({s * 0.42f, 0.7f, -1.31f}, {0.1f, 0.1f, 0.03f}, kTaillight);
}

}  // namespace

// The values are wheel radius, wheel width, track, front axle z, rear axle z and second rear axle
// z, where 0 means there is none. Arches and baked wheels both read them, so they stay aligned.
// Half the track plus half the wheel width should stay within the body: for the car 0.77 + 0.11 =
// 0.88 against 0.9.
VehicleLayout vehicleLayout(MeshKind kind) {
  switch (kind) {
    case MeshKind::Car:
      return {0.32f, 0.22f, 1.54f, 1.38f, -1.32f, 0};
    case MeshKind::Hatchback:
      return {0.31f, 0.21f, 1.48f, 1.22f, -1.2f, 0};
    case MeshKind::SportsCar:
      return {0.34f, 0.26f, 1.62f, 1.35f, -1.3f, 0};
    case MeshKind::Pickup:
      return {0.4f, 0.27f, 1.66f, 1.75f, -1.6f, 0};
    case MeshKind::Van:
      return {0.36f, 0.24f, 1.72f, 1.65f, -1.55f, 0};
    case MeshKind::Bus:
      return {0.5f, 0.3f, 2.1f, 3.9f, -2.9f, 0};
    case MeshKind::Truck:
      return {0.5f, 0.3f, 2.0f, 2.7f, -1.9f, -3.1f};
    case MeshKind::Forklift:
      return {0.3f, 0.2f, 0.9f, 0.5f, -0.72f, 0};
    default:
      return {};
  }
}

namespace {

MeshData buildBody(const MeshDesc& desc) {
  MeshData out;
  MeshBuilder b(out, desc.detail);
  VehicleLayout l = vehicleLayout(desc.kind);
  switch (desc.kind) {
    case MeshKind::Car:
      car(b, l);
      break;
    case MeshKind::Hatchback:
      hatchback(b, l);
      break;
    case MeshKind::SportsCar:
      sportsCar(b, l);
      break;
    case MeshKind::Pickup:
      pickup(b, l);
      break;
    case MeshKind::Van:
      van(b, l);
      break;
    case MeshKind::Bus:
      bus(b, l);
      break;
    case MeshKind::Truck:
      truck(b, l);
      break;
    case MeshKind::Forklift:
      forklift(b, l);
      break;
    default:
      break;
  }
  // The shadow caster gets no wheels even when they are asked for.
  if (desc.wheels && desc.detail >= MeshDesc::kDistant) {
    std::vector<float> axles{l.frontAxleZ, l.rearAxleZ};
    if (l.rearAxle2Z != 0) axles.push_back(l.rearAxle2Z);
    // A distant body has no arches: its wheels are discs just outside its widest side.
    float side = 0;
    // Bounds are needed here already, before any wheel is added, to find the widest part. For the
    // car that is the bumper at 0.92, not the body at 0.9, so the discs land at 0.93 and nothing
    // hides them.
    if (desc.detail == MeshDesc::kDistant) {
      out.computeBounds();
      side = std::max({l.track / 2 + l.wheelWidth / 2, out.boundsMax.x, -out.boundsMin.x});
    }
    for (float z : axles)
      for (float s : {-1.0f, 1.0f}) {
        // Wheel centres sit one radius above the origin, so the wheels touch the ground at y 0.
        if (desc.detail >= MeshDesc::kFar)
          b.simpleWheel({s * l.track / 2, l.wheelRadius, z}, l.wheelRadius, l.wheelWidth, s);
        else
          b.wheelDisc({s * (side + 0.01f), l.wheelRadius, z}, l.wheelRadius, s);
      }
  }
  // Repeated after the wheels, which may reach beyond the body.
  out.computeBounds();
  return out;
}

}  // namespace

// The first call builds every kind from Car to Forklift and keeps the sizes for later calls. This
// relies on the vehicle kinds being consecutive in MeshKind with these two at the ends; a kind
// outside that range gets 1, 1, 1.
Vec3 vehicleBodySize(MeshKind kind) {
  static std::vector<Vec3> sizes;
  int i = static_cast<int>(kind) - static_cast<int>(MeshKind::Car);
  if (sizes.empty())
    for (int k = static_cast<int>(MeshKind::Car); k <= static_cast<int>(MeshKind::Forklift); ++k) {
      // Measures buildBody()'s result, before any stretching to an asked size.
      MeshData m = buildBody({static_cast<MeshKind>(k)});
      // Height counts from the ground (the origin), where the wheels stand.
      sizes.push_back(
          {m.boundsMax.x - m.boundsMin.x, m.boundsMax.y, m.boundsMax.z - m.boundsMin.z});
    }
  return i >= 0 && i < static_cast<int>(sizes.size()) ? sizes[i] : Vec3{1, 1, 1};
}

MeshData generateVehicleBody(const MeshDesc& desc) {
  MeshData out = buildBody(desc);
  // Stretch to the asked size, if any; normals follow the inverse scale.
  Vec3 n = naturalSize(desc.kind);
  // Each axis scales on its own, and a size of 0 or less leaves that axis alone. A natural height
  // of 1.45 with 2.9 asked gives k.y = 2.
  Vec3 k{desc.size.x > 0 ? desc.size.x / n.x : 1, desc.size.y > 0 ? desc.size.y / n.y : 1,
         desc.size.z > 0 ? desc.size.z / n.z : 1};
  if (!(k == Vec3{1, 1, 1}))
    for (Vertex& v : out.vertices) {
      // Scaling is about the origin, so the ground stays at y 0 and the wheels keep standing on
      // it.
      v.px *= k.x, v.py *= k.y, v.pz *= k.z;
      // Dividing keeps normals perpendicular to the stretched faces. With k.y = 2, a normal of (0,
      // 0.6, 0.8) becomes (0, 0.3, 0.8), and normalising gives about (0, 0.35, 0.94).
      Vec3 nn = Vec3{v.nx / k.x, v.ny / k.y, v.nz / k.z}.normalized();
      v.nx = nn.x, v.ny = nn.y, v.nz = nn.z;
    }
  // The bounds from buildBody() describe the unstretched mesh.
  out.computeBounds();
  return out;
}

}  // namespace pf
