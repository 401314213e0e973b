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

// The texels a metre the last map drew with: a level's picture is drawn at it, so that it is
// usually right the first time (the map keeps its size and the window its scale between levels).
float g_lastDensity = 0;

}  // namespace

Vec2 MiniMap::texelOf(Vec2 world) const {
  return {(world.x - (layerCenter_.x - layerSide_ / 2)) * density_,
          ((layerCenter_.y + layerSide_ / 2) - world.y) * density_};
}

void MiniMap::setLayer(Vec2 center, float side, Color ground, const std::vector<Shape>& shapes) {
  layerCenter_ = center;
  layerSide_ = std::max(side, 1.0f);
  ground_ = ground;
  shapes_ = shapes;
  if (g_lastDensity > 0) density_ = g_lastDensity;
  drawPicture();
}

void MiniMap::drawPicture() {
  density_ = std::min(density_, kMaxPicture / layerSide_);
  const int n = std::max(1, int(std::ceil(layerSide_ * density_ - 1e-3f)));
  picture_ = Pixmap(n, n, ground_);
  const float perMetre = density_;
  // Four samples a texel give the edges a little softness; a shape thinner than a texel still
  // shows, at least a texel wide.
  static const Vec2 kSamples[4] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}};
  for (const Shape& s : shapes_) {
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
    int x1 = std::min(n - 1, int(std::ceil(t1.x)));
    int y1 = std::min(n - 1, int(std::ceil(t1.y)));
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
  // A window about the middle, until the first frame says where the target is.
  cutWindow(n / 2 - kWindowSize / 2, n / 2 - kWindowSize / 2);
}

void MiniMap::cutWindow(int x0, int y0) {
  windowX_ = x0, windowY_ = y0;
  windowCut_ = true;
  if (window_.width != kWindowSize) window_ = Pixmap(kWindowSize, kWindowSize);
  // Where the picture ends the background shows, so the window always covers the frame.
  Color bg = background;
  for (int y = 0; y < kWindowSize; ++y) {
    int py = y0 + y;
    bool row = py >= 0 && py < picture_.height;
    int from = row ? std::clamp(-x0, 0, kWindowSize) : kWindowSize;
    int to = row ? std::clamp(picture_.width - x0, from, kWindowSize) : kWindowSize;
    for (int x = 0; x < from; ++x) window_.set(x, y, bg);
    if (to > from)
      std::copy(picture_.at(x0 + from, py), picture_.at(x0 + to, py), window_.at(from, y));
    for (int x = to; x < kWindowSize; ++x) window_.set(x, y, bg);
  }
  UiAtlas::shared().setPicture(kSprite, window_);
}

void MiniMap::appendDrawItems(Vec2 center, Vec2 size, std::vector<UiDrawItem>& out,
                              float pixelScale) {
  // Two draws: the window of the picture, then plain quads of colour (markers and their outlines,
  // the arrow, the frame), which a software rasteriser fills for next to nothing. North-up, the
  // window is cut to the frame through its texture coordinates and lies on whole pixels; only
  // heading-up needs a clip (a turned square cannot be cut that way), and markers that would poke
  // out of the frame are left out rather than clipped.
  UiDrawItem base;
  base.object = &object();
  auto flat = [&](Vec2 c, Vec2 s, float rotation, Color color) {
    UiDrawItem it = base;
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
  const bool drawn = t && hasLayer();

  // The world point at the frame's centre, and the arrow's place (the target's) off it.
  Vec2 view{tp.x, tp.z};
  Vec2 arrowAt = center;
  if (drawn) {
    // How far from the centre the frame reaches, in metres: to a corner once it turns.
    float reach = (headingUp ? 0.5f * std::sqrt(size.x * size.x + size.y * size.y)
                             : 0.5f * std::max(size.x, size.y)) /
                  perMetre;
    // One texel a pixel, unless the window cannot then hold the frame (a large scale).
    float want = std::min(perMetre * std::max(pixelScale, 0.01f), (kWindowSize / 2 - 2) / reach);
    want = std::min(want, kMaxPicture / layerSide_);
    if (std::fabs(want - density_) > 1e-4f * want) {
      density_ = want;
      drawPicture();
    }
    g_lastDensity = density_;
    const float unitsPerTexel = perMetre / density_;
    Vec2 tt = texelOf(view);
    Vec2 half = size * (0.5f / unitsPerTexel);  // the frame's half size in texels
    if (!headingUp) {
      // The frame's corner on a texel's corner: the map moves a whole pixel at a time and each
      // texel fills one pixel. The markers follow the map; only the arrow keeps the exact place.
      Vec2 corner{std::round(tt.x - half.x), std::round(tt.y - half.y)};
      Vec2 snapped = corner + half;
      view = {view.x + (snapped.x - tt.x) / density_, view.y - (snapped.y - tt.y) / density_};
      arrowAt = center + Vec2{tt.x - snapped.x, snapped.y - tt.y} * unitsPerTexel;
      tt = snapped;
    }
    // Cut the window again when the frame (and a texel for filtering) would reach past it.
    float need = reach * density_ + 1;
    if (!windowCut_ || tt.x - need < windowX_ || tt.y - need < windowY_ ||
        tt.x + need > windowX_ + kWindowSize || tt.y + need > windowY_ + kWindowSize)
      cutWindow(int(std::floor(tt.x)) - kWindowSize / 2, int(std::floor(tt.y)) - kWindowSize / 2);

    UiDrawItem pic = base;
    pic.sprite = kSprite;
    if (!headingUp) {
      // The part of the window under the frame.
      pic.center = center;
      pic.size = size;
      pic.uvMin = Vec2{tt.x - half.x - windowX_, tt.y - half.y - windowY_} * (1.0f / kWindowSize);
      pic.uvMax = Vec2{tt.x + half.x - windowX_, tt.y + half.y - windowY_} * (1.0f / kWindowSize);
    } else {
      // The whole window, turned about the target's point at the frame's centre and clipped.
      float side = kWindowSize * unitsPerTexel;
      Vec2 pivot{(tt.x - windowX_) / kWindowSize, (windowY_ + kWindowSize - tt.y) / kWindowSize};
      Vec2 min = center - Vec2{pivot.x * side, pivot.y * side};
      pic.clipped = true;
      pic.clipMin = center - size * 0.5f;
      pic.clipSize = size;
      pic.center = min + Vec2{side / 2, side / 2};
      pic.size = {side, side};
      pic.rotation = turn;
      pic.pivot = pivot;
    }
    out.push_back(pic);

    for (const Marker& m : markers) {
      SceneObject* o = m.object.get();
      if (!o || o == t || !o->activeInHierarchy()) continue;
      Vec3 p = o->transform().position();
      Vec2 c = center + rotated({(p.x - view.x) * perMetre, (p.z - view.y) * perMetre}, turn);
      Vec2 s{std::max(m.size.x * perMetre, 5.0f), std::max(m.size.y * perMetre, 5.0f)};
      float reachOut = 0.5f * std::sqrt(s.x * s.x + s.y * s.y);
      if (std::fabs(c.x - center.x) + reachOut > size.x / 2 ||
          std::fabs(c.y - center.y) + reachOut > size.y / 2)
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
        Vec2 mid = arrowAt + rotated({0, len * 0.5f}, a) + rotated({0, -len * 0.5f}, arm);
        flat(mid, {w, len + (pass == 0 ? 3.0f : 0.0f)}, arm, color);
      }
    }
  } else {
    flat(center, size, 0, background);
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
