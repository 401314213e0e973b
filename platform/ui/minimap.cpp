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
  picture_ = Pixmap(kPictureSize, kPictureSize, ground);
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
  UiDrawItem base;
  base.object = &object();
  UiDrawItem bg = base;
  bg.center = center;
  bg.size = size;
  bg.color = background;
  out.push_back(bg);

  SceneObject* t = target.get();
  if (!t || !hasLayer()) {
    UiDrawItem edge = base;
    edge.center = center, edge.size = size, edge.color = frameColor, edge.outline = 3;
    out.push_back(edge);
    return;
  }
  const float perMetre = size.x / std::max(range, 1.0f);  // canvas units
  Vec3 tp = t->transform().position();
  float heading = mapAngle(*t);
  float turn = headingUp ? -heading : 0;  // the whole map turns by this about the target
  auto place = [&](Vec2 world) {
    return center + rotated({(world.x - tp.x) * perMetre, (world.y - tp.z) * perMetre}, turn);
  };

  UiDrawItem clip = base;
  clip.clipped = true;
  clip.clipMin = center - size * 0.5f;
  clip.clipSize = size;

  // The picture, placed so the target's point lies at the centre, turning about that point.
  UiDrawItem pic = clip;
  float side = layerSide_ * perMetre;
  Vec2 picCenter =
      center + Vec2{(layerCenter_.x - tp.x) * perMetre, (layerCenter_.y - tp.z) * perMetre};
  pic.center = picCenter;
  pic.size = {side, side};
  pic.sprite = kSprite;
  pic.rotation = turn;
  pic.pivot = {(center.x - (picCenter.x - side / 2)) / side,
               (center.y - (picCenter.y - side / 2)) / side};
  out.push_back(pic);

  const float reach = size.x * 0.75f;  // a marker further off than this cannot show
  for (const Marker& m : markers) {
    SceneObject* o = m.object.get();
    if (!o || o == t || !o->activeInHierarchy()) continue;
    Vec3 p = o->transform().position();
    UiDrawItem it = clip;
    it.center = place({p.x, p.z});
    Vec2 d = it.center - center;
    if (std::fabs(d.x) > reach || std::fabs(d.y) > reach) continue;
    it.size = {std::max(m.size.x * perMetre, 6.0f), std::max(m.size.y * perMetre, 6.0f)};
    it.rotation = (m.turns ? mapAngle(*o) : 0) + turn;
    it.color = m.color;
    it.sprite = m.sprite;
    it.outline = m.outline;
    out.push_back(it);
  }

  UiDrawItem arrow = clip;
  arrow.center = center;
  arrow.size = {size.x * 0.13f, size.x * 0.13f};
  arrow.sprite = "ArrowUp";
  arrow.color = arrowColor;
  arrow.rotation = heading + turn;
  out.push_back(arrow);

  UiDrawItem edge = base;
  edge.center = center, edge.size = size, edge.color = frameColor, edge.outline = 3;
  out.push_back(edge);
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
