#include "platform/ui/minimap.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/registry_fields.h"
#include "platform/render/canvas.h"

namespace pf {

namespace {

// A shape's corner-relative frame: its own x and z axes on the ground, in world terms.
struct Frame {
  Vec2 c, ax, az;  // centre, unit x axis, unit z axis
};
Frame frameOf(Vec2 center, float yawDeg) {
  float a = yawDeg * kDeg2Rad;
  // Yaw turns +Z towards +X: a yaw of 90 points the shape's z along the world's +X.
  return {center, {std::cos(a), -std::sin(a)}, {std::sin(a), std::cos(a)}};
}

// Blends `c` at `coverage` over a texel.
void cover(Pixmap& img, int x, int y, Color c, float coverage) {
  if (coverage <= 0) return;
  Color k = c;
  k.a *= std::min(coverage, 1.0f);
  img.blend(x, y, k);
}

// The heading of an object on the map, as an angle in degrees counter-clockwise from the map's
// up (world +Z). The map's right is +X, so a heading along +X is a quarter turn clockwise.
float mapAngle(const SceneObject& o) {
  Vec3 f = o.transform().forward();
  if (std::fabs(f.x) < 1e-6f && std::fabs(f.z) < 1e-6f) return 0;
  return -std::atan2(f.x, f.z) * kRad2Deg;
}

Vec2 rotated(Vec2 v, float deg) {
  float a = deg * kDeg2Rad, c = std::cos(a), s = std::sin(a);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace

Vec2 MiniMap::texelOf(Vec2 world) const {
  float perMetre = layerSide_ > 0 ? kPictureSize / layerSide_ : 0;
  return {(world.x - (layerCenter_.x - layerSide_ / 2)) * perMetre,
          ((layerCenter_.y + layerSide_ / 2) - world.y) * perMetre};
}

void MiniMap::setLayer(Vec2 center, float side, Color ground, const std::vector<Shape>& shapes) {
  layerCenter_ = center;
  layerSide_ = std::max(side, 1.0f);
  picture_ = Pixmap(kPictureSize, kPictureSize + kInkRows, ground);
  for (int y = kPictureSize; y < kPictureSize + kInkRows; ++y)
    for (int x = 0; x < kPictureSize; ++x) picture_.set(x, y, Color::white());
  const float perMetre = kPictureSize / layerSide_;
  // Four samples a texel give the edges a little softness; a shape thinner than a texel still
  // shows, at least a texel wide.
  static const Vec2 kSamples[4] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}};
  for (const Shape& s : shapes) {
    Frame f = frameOf(s.center, s.yaw);
    float minHalf = 0.75f / perMetre;  // a texel and a half across: one whole texel at least
    Vec2 half{std::max(s.size.x / 2, minHalf), std::max(s.size.y / 2, minHalf)};
    float border = s.outline > 0 ? std::max(s.outline, 1.0f / perMetre) : 0;
    // The texels of its bounds.
    float ex = std::fabs(f.ax.x) * half.x + std::fabs(f.az.x) * half.y;
    float ez = std::fabs(f.ax.y) * half.x + std::fabs(f.az.y) * half.y;
    Vec2 t0 = texelOf({s.center.x - ex, s.center.y + ez});
    Vec2 t1 = texelOf({s.center.x + ex, s.center.y - ez});
    int x0 = std::max(0, int(std::floor(t0.x))), y0 = std::max(0, int(std::floor(t0.y)));
    int x1 = std::min(kPictureSize - 1, int(std::ceil(t1.x)));
    int y1 = std::min(kPictureSize - 1, int(std::ceil(t1.y)));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        int hits = 0;
        for (Vec2 o : kSamples) {
          Vec2 w{layerCenter_.x - layerSide_ / 2 + (x + o.x) / perMetre,
                 layerCenter_.y + layerSide_ / 2 - (y + o.y) / perMetre};
          Vec2 d{w.x - f.c.x, w.y - f.c.y};
          float lx = std::fabs(d.x * f.ax.x + d.y * f.ax.y);
          float lz = std::fabs(d.x * f.az.x + d.y * f.az.y);
          bool in = lx <= half.x && lz <= half.y;
          if (in && border > 0) in = lx > half.x - border || lz > half.y - border;
          hits += in;
        }
        cover(picture_, x, y, s.color, hits / 4.0f);
      }
  }
  UiAtlas::shared().setPicture(kSprite, picture_);
}

void MiniMap::appendDrawItems(Vec2 center, Vec2 size, std::vector<UiDrawItem>& out) const {
  // A software rasteriser pays for each draw more than for a few textured pixels. So the whole
  // map is quads of its one sprite: the picture, and plain quads drawn from the sprite's white
  // rows (markers and their outlines, the arrow, the frame), which the canvas draws in one batch.
  // North-up, the picture is cut to the frame through its texture coordinates; only heading-up
  // needs a clip (a turned square cannot be cut that way), and markers that would poke out of
  // the frame are left out rather than clipped.
  UiDrawItem base;
  base.object = &object();
  // Rows of the sprite, as fractions of its height: the map above, the white ink below.
  const float rows = float(kPictureSize + kInkRows), mapRows = kPictureSize / rows;
  auto flat = [&](Vec2 c, Vec2 s, float rotation, Color color) {
    UiDrawItem it = base;
    if (hasLayer()) {
      it.sprite = kSprite;
      it.uvMin = {1.5f / kPictureSize, (kPictureSize + 1.5f) / rows};
      it.uvMax = {2.5f / kPictureSize, (kPictureSize + 2.5f) / rows};
    }
    it.center = c;
    it.size = s;
    it.rotation = rotation;
    it.color = color;
    out.push_back(it);
  };
  // Four bars along the edges of a box of size s turned by rotation about c.
  auto outlineBox = [&](Vec2 c, Vec2 s, float rotation, float w, Color color) {
    Vec2 h = s * 0.5f;
    flat(c + rotated({0, h.y - w / 2}, rotation), {s.x, w}, rotation, color);
    flat(c + rotated({0, -h.y + w / 2}, rotation), {s.x, w}, rotation, color);
    flat(c + rotated({-h.x + w / 2, 0}, rotation), {w, s.y - 2 * w}, rotation, color);
    flat(c + rotated({h.x - w / 2, 0}, rotation), {w, s.y - 2 * w}, rotation, color);
  };

  SceneObject* t = target.get();
  const float perMetre = size.x / std::max(range, 1.0f);  // canvas units
  Vec3 tp = t ? t->transform().position() : Vec3{};
  float heading = t ? mapAngle(*t) : 0;
  float turn = headingUp ? -heading : 0;  // the whole map turns by this about the target
  float side = layerSide_ * perMetre;
  Vec2 picCenter =
      center + Vec2{(layerCenter_.x - tp.x) * perMetre, (layerCenter_.y - tp.z) * perMetre};
  Vec2 frameMin = center - size * 0.5f, frameMax = center + size * 0.5f;
  Vec2 picMin = picCenter - Vec2{side / 2, side / 2}, picMax = picCenter + Vec2{side / 2, side / 2};
  const bool drawn = t && hasLayer();

  // Where the picture does not reach, the background shows.
  bool covered = false;
  if (drawn && turn == 0) {
    covered = picMin.x <= frameMin.x && picMin.y <= frameMin.y && picMax.x >= frameMax.x &&
              picMax.y >= frameMax.y;
  } else if (drawn) {
    float corner = 0.5f * std::sqrt(size.x * size.x + size.y * size.y);
    covered = std::fabs(picCenter.x - center.x) + corner <= side / 2 &&
              std::fabs(picCenter.y - center.y) + corner <= side / 2;
  }
  if (!covered) flat(center, size, 0, background);

  if (drawn) {
    UiDrawItem pic = base;
    pic.sprite = kSprite;
    if (turn == 0) {
      // The part of the picture inside the frame.
      Vec2 a{std::max(picMin.x, frameMin.x), std::max(picMin.y, frameMin.y)};
      Vec2 b{std::min(picMax.x, frameMax.x), std::min(picMax.y, frameMax.y)};
      if (b.x > a.x && b.y > a.y) {
        pic.center = (a + b) * 0.5f;
        pic.size = b - a;
        pic.uvMin = {(a.x - picMin.x) / side, (picMax.y - b.y) / side * mapRows};
        pic.uvMax = {(b.x - picMin.x) / side, (picMax.y - a.y) / side * mapRows};
        out.push_back(pic);
      }
    } else {
      // Turned about the target's point, which lies at the frame's centre.
      pic.clipped = true;
      pic.clipMin = frameMin;
      pic.clipSize = size;
      pic.center = picCenter;
      pic.size = {side, side};
      pic.rotation = turn;
      pic.pivot = {(center.x - picMin.x) / side, (center.y - picMin.y) / side};
      pic.uvMax = {1, mapRows};
      out.push_back(pic);
    }

    for (const Marker& m : markers) {
      SceneObject* o = m.object.get();
      if (!o || o == t || !o->activeInHierarchy()) continue;
      Vec3 p = o->transform().position();
      Vec2 c = center + rotated({(p.x - tp.x) * perMetre, (p.z - tp.z) * perMetre}, turn);
      Vec2 s{std::max(m.size.x * perMetre, 5.0f), std::max(m.size.y * perMetre, 5.0f)};
      float reach = 0.5f * std::sqrt(s.x * s.x + s.y * s.y);
      if (std::fabs(c.x - center.x) + reach > size.x / 2 ||
          std::fabs(c.y - center.y) + reach > size.y / 2)
        continue;
      float rotation = (m.turns ? mapAngle(*o) : 0) + m.spin + turn;
      if (m.outline > 0)
        outlineBox(c, s, rotation, m.outline, m.color);
      else
        flat(c, s, rotation, m.color);
    }

    // The target: a chevron pointing where it heads, over a darker one for contrast.
    float a = heading + turn, len = size.x * 0.1f;
    for (int pass = 0; pass < 2; ++pass) {
      float w = pass == 0 ? 8.0f : 5.0f;
      Color color = pass == 0 ? Color{0, 0, 0, 0.6f} : arrowColor;
      for (int sideSign : {-1, 1}) {
        float arm = a + sideSign * 35.0f;
        Vec2 mid = center + rotated({0, len * 0.5f}, a) + rotated({0, -len * 0.5f}, arm);
        flat(mid, {w, len + (pass == 0 ? 3.0f : 0.0f)}, arm, color);
      }
    }
  }

  // The frame.
  outlineBox(center, size, 0, 3, frameColor);
}

void MiniMap::describe(ClassBuilder<MiniMap>& c) {
  c.field("target", &MiniMap::target);
  c.field("range", &MiniMap::range);
  c.field("headingUp", &MiniMap::headingUp);
  c.field("background", &MiniMap::background);
  c.field("frameColor", &MiniMap::frameColor);
  c.field("arrowColor", &MiniMap::arrowColor);
}
PF_REGISTER(MiniMap)
}  // namespace pf
