// Each sprite is a few signed-distance shapes in a [-1, 1] square, filled with anti-aliased edges.
#include "platform/render/sprites.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>

namespace pf {

namespace {

// Builds the game's icons as pixmaps by evaluating signed distances at pixel centres instead of
// loading images. generateSprite reads a sprite's size from the table, starts from a fully
// transparent square and gives a Painter small lambdas that join shapes with min. The Painter
// turns each distance into edge coverage and blends or cuts that pixel. Layers land in call order,
// so a later fill covers an earlier one and a hole must be cut after the fills it goes through.
constexpr int kCount = static_cast<int>(Sprite::Count);
// Rows are looked up by enum value, so they must stand in the order of the Sprite enum. One row
// too many fails to compile, but one too few compiles and leaves an empty entry at the end.
const std::array<SpriteInfo, kCount> kInfo{{
    {"White", 8, 0},           {"Circle", 128, 0},    {"Ring", 128, 0},
    {"RoundedRect", 64, 24},   {"Button", 96, 36},    {"Panel", 96, 36},
    {"SteeringWheel", 256, 0}, {"ArrowLeft", 128, 0}, {"ArrowRight", 128, 0},
    {"ArrowUp", 128, 0},       {"ArrowDown", 128, 0}, {"Pause", 128, 0},
    {"Play", 128, 0},          {"Coin", 128, 0},      {"Gold", 128, 0},
    {"Lock", 128, 0},          {"Star", 128, 0},      {"Check", 128, 0},
    {"Cross", 128, 0},         {"Home", 128, 0},      {"Restart", 128, 0},
    {"Settings", 128, 0},      {"SoundOn", 128, 0},   {"SoundOff", 128, 0},
    {"Pedal", 128, 0},         {"Brake", 128, 0},     {"Clock", 128, 0},
    {"Heart", 128, 0},         {"Camera", 128, 0},    {"StarOutline", 128, 0},
}};

// ----------------------------------------------------------------------------- distance functions
// All in sprite units ([-1, 1] across the sprite), negative inside.

float sdCircle(Vec2 p, Vec2 c, float r) { return (p - c).length() - r; }

// half is the outer size with the rounding included: with half 0.98 and round 0.7 the straight
// sides still lie at 0.98, and the corner circles are centred at 0.28.
float sdBox(Vec2 p, Vec2 c, Vec2 half, float round = 0) {
  Vec2 d{std::fabs(p.x - c.x) - half.x + round, std::fabs(p.y - c.y) - half.y + round};
  Vec2 o{std::max(d.x, 0.0f), std::max(d.y, 0.0f)};
  // The length counts only outside the shrunken box and the min term only inside it, so the sum is
  // a true distance on both sides of the edge.
  return o.length() + std::min(std::max(d.x, d.y), 0.0f) - round;
}

// A line with round ends, where r is half its thickness. a and b must differ, since their squared
// distance is the divisor.
float sdSegment(Vec2 p, Vec2 a, Vec2 b, float r) {
  Vec2 pa = p - a, ba = b - a;
  float h = clamp01((pa.x * ba.x + pa.y * ba.y) / (ba.x * ba.x + ba.y * ba.y));
  return (pa - ba * h).length() - r;
}

// Convex or concave polygon (even-odd), exact distance.
float sdPolygon(Vec2 p, const std::vector<Vec2>& v) {
  // Seeded with the squared distance to the first corner, so the list must not be empty. Distances
  // stay squared until the single root at the end.
  float d = (p - v[0]).x * (p - v[0]).x + (p - v[0]).y * (p - v[0]).y;
  float s = 1;
  // j trails i and starts at the last corner, which brings in the closing edge; callers must not
  // repeat the first point, as an edge of zero length divides by zero.
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    Vec2 e = v[j] - v[i], w = p - v[i];
    float h = clamp01((w.x * e.x + w.y * e.y) / (e.x * e.x + e.y * e.y));
    Vec2 b = w - e * h;
    d = std::min(d, b.x * b.x + b.y * b.y);
    // Counts the edges that a ray towards +x crosses, flipping the sign at each one. The half-open
    // test (>= at one end, < at the other) keeps a corner shared by two edges from being counted
    // twice.
    bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

// A curved stroke with thickness as its half width. Angles run counterclockwise from +x, and toDeg
// may pass 360 to sweep over the zero direction.
float sdArc(Vec2 p, Vec2 c, float r, float thickness, float fromDeg, float toDeg) {
  Vec2 q = p - c;
  float a = std::atan2(q.y, q.x) * kRad2Deg;
  float lo = fromDeg, hi = toDeg;
  // Brings the angle into [lo, lo + 360) before comparing. For an arc from 120 to 400, a point at
  // 20 degrees becomes 380 and is inside, while one at 60 becomes 420 and is outside.
  auto inArc = [&](float ang) {
    while (ang < lo) ang += 360;
    while (ang >= lo + 360) ang -= 360;
    return ang <= hi;
  };
  if (inArc(a)) return std::fabs(q.length() - r) - thickness;
  Vec2 e0{c.x + std::cos(lo * kDeg2Rad) * r, c.y + std::sin(lo * kDeg2Rad) * r};
  Vec2 e1{c.x + std::cos(hi * kDeg2Rad) * r, c.y + std::sin(hi * kDeg2Rad) * r};
  // Beyond the sweep the nearest part of the stroke is one of its two ends, which gives round
  // caps.
  return std::min((p - e0).length(), (p - e1).length()) - thickness;
}

// Ten corners 36 degrees apart, starting straight up and alternating outer and inner: i = 0 is the
// top tip, i = 1 the notch at 126 degrees, i = 2 the next tip at 162.
std::vector<Vec2> starPoints(float outer, float inner, Vec2 c) {
  std::vector<Vec2> v;
  for (int i = 0; i < 10; ++i) {
    float a = (90 + i * 36) * kDeg2Rad, r = i % 2 ? inner : outer;
    v.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
  }
  return v;
}

// ---------------------------------------------------------------------------------------- painter

class Painter {
 public:
  // px_ is the size of a pixel in sprite units, 1/64 for a 128 pixel image. It comes from the
  // width but serves both axes, so the pixmap must be square; it must also outlive the painter.
  explicit Painter(Pixmap& img) : img_(img), px_(2.0f / img.width) {}

  // Fills where sd < 0 with colour (optionally a vertical gradient from top to bottom colour).
  void fill(const std::function<float(Vec2)>& sd, Color top,
            std::optional<Color> bottom = std::nullopt) {
    for (int y = 0; y < img_.height; ++y)
      for (int x = 0; x < img_.width; ++x) {
        Vec2 p{(x + 0.5f) * px_ - 1, 1 - (y + 0.5f) * px_};  // y up
        float d = sd(p);
        // d / px_ is the distance in pixels, so the edge is a ramp one pixel wide: coverage 1 half
        // a pixel inside, 0.5 on the outline, 0 half a pixel outside.
        float cov = clamp01(0.5f - d / px_);
        if (cov <= 0) continue;
        Color c = top;
        if (bottom) {
          // The gradient spans the whole sprite, not the shape. A shape between y = 0.35 and y =
          // -0.55 only shows the part from t = 0.325 to 0.775.
          float t = (1 - p.y) / 2;
          c = {top.r + (bottom->r - top.r) * t, top.g + (bottom->g - top.g) * t,
               top.b + (bottom->b - top.b) * t, top.a + (bottom->a - top.a) * t};
        }
        c.a *= cov;
        img_.blend(x, y, c);
      }
  }
  // Cuts a hole: reduces alpha where sd < 0.
  void erase(const std::function<float(Vec2)>& sd) {
    for (int y = 0; y < img_.height; ++y)
      for (int x = 0; x < img_.width; ++x) {
        Vec2 p{(x + 0.5f) * px_ - 1, 1 - (y + 0.5f) * px_};
        float cov = clamp01(0.5f - sd(p) / px_);
        if (cov <= 0) continue;
        uint8_t* q = img_.at(x, y);
        // Scales what alpha is there and leaves the colour bytes alone, so overlapping cuts
        // multiply. The result is truncated: 255 at half coverage becomes 127.
        q[3] = static_cast<uint8_t>(q[3] * (1 - cov));
      }
  }

 private:
  Pixmap& img_;
  float px_;
};

// The canvas shader multiplies each atlas texel by the vertex colour, so shapes painted white take
// on the tint they are drawn with.
const Color W = Color::white();

void drawArrow(Painter& p, float angleDeg) {
  float a = angleDeg * kDeg2Rad, c = std::cos(a), s = std::sin(a);
  auto rot = [&](Vec2 v) { return Vec2{v.x * c - v.y * s, v.x * s + v.y * c}; };
  // Pointing right before rotation: a head and a shaft, slightly rounded.
  std::vector<Vec2> head{rot({0.85f, 0}), rot({0.05f, 0.72f}), rot({0.05f, -0.72f})};
  // The head's corners are rotated once up front, but sdBox only knows upright boxes, so for the
  // shaft the sample point is turned back instead. At 90 degrees the point (0, 0.85) maps to
  // (0.85, 0), the tip. The shaft ends at x = 0.1, past the head's base at 0.05, so no seam shows.
  p.fill(
      [&](Vec2 q) {
        // Subtracting a constant from a distance grows the shape by that much and rounds its outer
        // corners.
        float h = sdPolygon(q, head) - 0.06f;
        Vec2 r{q.x * c + q.y * s, -q.x * s + q.y * c};
        float shaft = sdBox(r, {-0.35f, 0}, {0.45f, 0.24f}, 0.06f);
        return std::min(h, shaft);
      },
      W);
}

}  // namespace

// Out-of-range values are clamped to the first or last row, so Sprite::Count gets the last one
// instead of reading past the table.
const SpriteInfo& spriteInfo(Sprite s) {
  return kInfo[std::clamp(static_cast<int>(s), 0, kCount - 1)];
}

std::optional<Sprite> spriteFromName(std::string_view name) {
  // Any letter case, spaces and underscores ignored; "wheel" is the steering wheel.
  auto squash = [](std::string_view s) {
    // Hyphens are dropped too. The cast to unsigned char is needed because tolower is undefined
    // for negative values, which a plain char may hold.
    std::string out;
    for (char ch : s)
      if (ch != ' ' && ch != '_' && ch != '-')
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
    return out;
  };
  std::string key = squash(name);
  if (key == "wheel" || key == "steering") return Sprite::SteeringWheel;
  // Table names go through the same squash as the key, so "steering_wheel" and "Steering Wheel"
  // both find SteeringWheel.
  for (int i = 0; i < kCount; ++i)
    if (squash(kInfo[i].name) == key) return static_cast<Sprite>(i);
  return std::nullopt;
}

Pixmap generateSprite(Sprite s) {
  const SpriteInfo& info = spriteInfo(s);
  // Transparent white, not transparent black: averaging colours across an edge then mixes in white
  // and not a dark fringe.
  Pixmap img(info.size, info.size, {1, 1, 1, 0});
  Painter p(img);
  switch (s) {
    case Sprite::White:
    case Sprite::Count:
      // The painter refers to img itself, so assigning a new pixmap of the same size leaves it
      // valid.
      img = Pixmap(info.size, info.size, W);
      break;
    case Sprite::Circle:
      p.fill([](Vec2 q) { return sdCircle(q, {0, 0}, 0.97f); }, W);
      break;
    case Sprite::Ring:
      p.fill([](Vec2 q) { return std::fabs(q.length() - 0.85f) - 0.12f; }, W);
      break;
    case Sprite::RoundedRect:
      p.fill([](Vec2 q) { return sdBox(q, {0, 0}, {0.98f, 0.98f}, 0.7f); }, W);
      break;
    case Sprite::Button:
      // Soft drop edge, then a face with a gentle top-to-bottom shade and a bright rim at the top.
      p.fill(
          [](Vec2 q) {
            return sdBox(q, {0, -0.03f}, {0.98f, 0.95f}, 0.62f);
          },
          {0.55f, 0.55f, 0.58f, 1});
      // The face ends at y = -0.88 and the base at -0.98, so a darker lip of 0.1, about 5 pixels,
      // stays visible along the bottom only.
      p.fill(
          [](Vec2 q) {
            return sdBox(q, {0, 0.04f}, {0.96f, 0.92f}, 0.6f);
          },
          W, Color{0.82f, 0.83f, 0.86f, 1});
      break;
    case Sprite::Panel:
      p.fill(
          [](Vec2 q) {
            return sdBox(q, {0, 0}, {0.98f, 0.98f}, 0.62f);
          },
          {0.62f, 0.64f, 0.7f, 1});
      p.fill(
          [](Vec2 q) {
            return sdBox(q, {0, 0}, {0.9f, 0.9f}, 0.55f);
          },
          W, Color{0.9f, 0.91f, 0.94f, 1});
      break;
    case Sprite::SteeringWheel:
      p.fill(
          [](Vec2 q) {
            float rim = std::fabs(q.length() - 0.84f) - 0.12f;
            float hub = sdCircle(q, {0, 0}, 0.26f);
            float spokes = std::min({sdSegment(q, {0, 0}, {-0.8f, 0.05f}, 0.09f),
                                     sdSegment(q, {0, 0}, {0.8f, 0.05f}, 0.09f),
                                     sdSegment(q, {0, 0}, {0, -0.8f}, 0.1f)});
            return std::min({rim, hub, spokes});
          },
          W, Color{0.78f, 0.78f, 0.8f, 1});
      // Painted after the wheel so that the coloured mark lies over the top of the rim.
      p.fill(
          [](Vec2 q) {
            return sdSegment(q, {-0.1f, 0.84f}, {0.1f, 0.84f}, 0.1f);
          },
          {0.95f, 0.3f, 0.2f, 1});
      break;
    case Sprite::ArrowLeft:
      drawArrow(p, 180);
      break;
    case Sprite::ArrowRight:
      drawArrow(p, 0);
      break;
    case Sprite::ArrowUp:
      drawArrow(p, 90);
      break;
    case Sprite::ArrowDown:
      drawArrow(p, -90);
      break;
    case Sprite::Pause:
      p.fill(
          [](Vec2 q) {
            return std::min(sdBox(q, {-0.32f, 0}, {0.17f, 0.7f}, 0.08f),
                            sdBox(q, {0.32f, 0}, {0.17f, 0.7f}, 0.08f));
          },
          W);
      break;
    case Sprite::Play: {
      std::vector<Vec2> t{{-0.5f, 0.75f}, {0.8f, 0}, {-0.5f, -0.75f}};
      p.fill([&](Vec2 q) { return sdPolygon(q, t) - 0.08f; }, W);
      break;
    }
    case Sprite::Coin:
      p.fill([](Vec2 q) { return sdCircle(q, {0, 0}, 0.95f); }, {0.78f, 0.5f, 0.06f, 1});
      // Shifted up by 0.03, the face leaves a dark rim 0.07 wide at the top and 0.13 at the
      // bottom.
      p.fill(
          [](Vec2 q) {
            return sdCircle(q, {0, 0.03f}, 0.85f);
          },
          {1.0f, 0.86f, 0.3f, 1}, Color{0.95f, 0.66f, 0.12f, 1});
      p.fill([](Vec2 q) { return std::fabs(q.length() - 0.62f) - 0.04f; }, {0.85f, 0.58f, 0.1f, 1});
      p.fill(
          [&](Vec2 q) {
            return sdPolygon(q, starPoints(0.42f, 0.18f, {0, 0}));
          },
          {0.85f, 0.58f, 0.1f, 1});
      break;
    case Sprite::Gold: {
      std::vector<Vec2> bar{{-0.9f, -0.55f}, {0.9f, -0.55f}, {0.6f, 0.35f}, {-0.6f, 0.35f}};
      std::vector<Vec2> top{{-0.6f, 0.35f}, {0.6f, 0.35f}, {0.45f, 0.5f}, {-0.45f, 0.5f}};
      p.fill([&](Vec2 q) { return sdPolygon(q, bar) - 0.03f; }, {1.0f, 0.82f, 0.25f, 1},
             Color{0.85f, 0.55f, 0.05f, 1});
      p.fill([&](Vec2 q) { return sdPolygon(q, top) - 0.02f; }, {1.0f, 0.95f, 0.6f, 1});
      p.fill(
          [](Vec2 q) {
            return sdSegment(q, {-0.5f, 0.15f}, {-0.2f, 0.15f}, 0.04f);
          },
          {1, 1, 0.9f, 0.9f});
      break;
    }
    case Sprite::Lock:
      p.fill(
          [](Vec2 q) {
            float body = sdBox(q, {0, -0.3f}, {0.7f, 0.55f}, 0.14f);
            float shackle = sdArc(q, {0, 0.25f}, 0.42f, 0.11f, 0, 180);
            float legs = std::min(sdSegment(q, {-0.42f, 0.25f}, {-0.42f, 0.0f}, 0.11f),
                                  sdSegment(q, {0.42f, 0.25f}, {0.42f, 0.0f}, 0.11f));
            return std::min({body, shackle, legs});
          },
          W);
      // The keyhole's round part reaches down to -0.36 and the slot up to -0.27, so the two cuts
      // overlap into one.
      p.erase([](Vec2 q) {
        return std::min(sdCircle(q, {0, -0.22f}, 0.14f), sdBox(q, {0, -0.45f}, {0.06f, 0.18f}));
      });
      break;
    case Sprite::Star: {
      // A star reaches 0.98 above its centre but only about 0.79 below; the shift down by 0.06
      // evens out the margins.
      auto pts = starPoints(0.98f, 0.42f, {0, -0.06f});
      p.fill([&](Vec2 q) { return sdPolygon(q, pts) + 0.0f; }, W);
      break;
    }
    case Sprite::StarOutline: {
      // The star's edge only: an empty place for a star not earned yet.
      auto pts = starPoints(0.94f, 0.4f, {0, -0.06f});
      // The absolute value turns the filled star into a band reaching 0.06 to each side of its
      // outline.
      p.fill([&](Vec2 q) { return std::fabs(sdPolygon(q, pts)) - 0.06f; }, W);
      break;
    }
    case Sprite::Check:
      p.fill(
          [](Vec2 q) {
            return std::min(sdSegment(q, {-0.65f, 0.0f}, {-0.2f, -0.5f}, 0.15f),
                            sdSegment(q, {-0.2f, -0.5f}, {0.7f, 0.55f}, 0.15f));
          },
          W);
      break;
    case Sprite::Cross:
      p.fill(
          [](Vec2 q) {
            return std::min(sdSegment(q, {-0.6f, -0.6f}, {0.6f, 0.6f}, 0.15f),
                            sdSegment(q, {-0.6f, 0.6f}, {0.6f, -0.6f}, 0.15f));
          },
          W);
      break;
    case Sprite::Home: {
      std::vector<Vec2> roof{{-0.9f, 0.05f}, {0, 0.85f}, {0.9f, 0.05f}};
      p.fill(
          [&](Vec2 q) {
            return std::min(sdPolygon(q, roof) - 0.04f, sdBox(q, {0, -0.4f}, {0.6f, 0.5f}, 0.04f));
          },
          W);
      // The door starts at -0.85 and the wall at -0.9, so a thin sill stays under the opening.
      p.erase([](Vec2 q) { return sdBox(q, {0, -0.55f}, {0.16f, 0.3f}, 0.04f); });
      break;
    }
    case Sprite::Restart: {
      std::vector<Vec2> head{{0.35f, 0.95f}, {0.8f, 0.55f}, {0.25f, 0.3f}};
      p.fill(
          [&](Vec2 q) {
            // The sweep from 120 to 400 degrees leaves a gap between 40 and 120, and the arrow
            // head sits on the end at 40.
            return std::min(sdArc(q, {0, 0}, 0.65f, 0.14f, 120, 400), sdPolygon(q, head) - 0.02f);
          },
          W);
      break;
    }
    case Sprite::Settings:
      p.fill(
          [](Vec2 q) {
            float a = std::atan2(q.y, q.x);
            // The radius switches between 0.72 and 0.88 eight times round. With the threshold at
            // 0.2 a tooth takes about 44% of each 45 degree step, slightly less than the gap.
            float teeth = 0.72f + 0.16f * (std::cos(a * 8) > 0.2f ? 1.0f : 0.0f);
            return q.length() - teeth;
          },
          W);
      p.erase([](Vec2 q) { return sdCircle(q, {0, 0}, 0.3f); });
      break;
    case Sprite::SoundOn:
    case Sprite::SoundOff: {
      std::vector<Vec2> cone{{-0.75f, 0.25f}, {-0.4f, 0.25f},  {0.05f, 0.65f},
                             {0.05f, -0.65f}, {-0.4f, -0.25f}, {-0.75f, -0.25f}};
      p.fill([&](Vec2 q) { return sdPolygon(q, cone) - 0.04f; }, W);
      if (s == Sprite::SoundOn) {
        p.fill(
            [](Vec2 q) {
              return std::min(sdArc(q, {0.05f, 0}, 0.35f, 0.06f, -45, 45),
                              sdArc(q, {0.05f, 0}, 0.65f, 0.06f, -45, 45));
            },
            W);
      } else {
        p.fill(
            [](Vec2 q) {
              return std::min(sdSegment(q, {0.35f, -0.3f}, {0.85f, 0.3f}, 0.08f),
                              sdSegment(q, {0.35f, 0.3f}, {0.85f, -0.3f}, 0.08f));
            },
            W);
      }
      break;
    }
    case Sprite::Pedal:
    case Sprite::Brake: {
      float hw = s == Sprite::Pedal ? 0.42f : 0.7f, hh = s == Sprite::Pedal ? 0.9f : 0.62f;
      p.fill(
          [=](Vec2 q) {
            return sdBox(q, {0, 0}, {hw, hh}, 0.16f);
          },
          W, Color{0.8f, 0.8f, 0.82f, 1});
      // Cuts grooves 0.25 apart, starting 0.25 above the lower edge: six on the pedal and four on
      // the brake. d starts huge so that the first groove always replaces it.
      p.erase([=](Vec2 q) {
        float d = 1e9f;
        for (float y = -hh + 0.25f; y < hh - 0.15f; y += 0.25f)
          d = std::min(d, sdBox(q, {0, y}, {hw - 0.14f, 0.035f}));
        return d;
      });
      break;
    }
    case Sprite::Clock:
      p.fill(
          [](Vec2 q) {
            float ring = std::fabs(q.length() - 0.8f) - 0.1f;
            float hands = std::min(sdSegment(q, {0, 0}, {0, 0.5f}, 0.07f),
                                   sdSegment(q, {0, 0}, {0.38f, 0}, 0.07f));
            return std::min(ring, hands);
          },
          W);
      break;
    case Sprite::Heart:
      p.fill(
          [](Vec2 q) {
            // At y = 0.2 the circles reach out to about 0.86, where the triangle's upper corners
            // are, so the sides run on without a step.
            std::vector<Vec2> tip{{-0.86f, 0.2f}, {0.86f, 0.2f}, {0, -0.85f}};
            return std::min({sdCircle(q, {-0.42f, 0.32f}, 0.46f),
                             sdCircle(q, {0.42f, 0.32f}, 0.46f), sdPolygon(q, tip)});
          },
          W);
      break;
    case Sprite::Camera:
      p.fill(
          [](Vec2 q) {
            return std::min(sdBox(q, {0, -0.1f}, {0.85f, 0.55f}, 0.14f),
                            sdBox(q, {-0.2f, 0.5f}, {0.28f, 0.12f}, 0.05f));
          },
          W);
      // Cuts only a ring, from 0.23 to 0.37, so the middle of the lens stays solid.
      p.erase([](Vec2 q) { return std::fabs(q.length() - 0.3f) - 0.07f; });
      break;
  }
  return img;
}

}  // namespace pf
