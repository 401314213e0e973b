// Small vector, quaternion and matrix types shared by the engine, physics and renderer.
//
// World frame: Y is up, +Z is forward, +X is right (a left-handed frame). Euler angles are in
// degrees and apply roll (z) first, then pitch (x), then yaw (y): q = yaw * pitch * roll.
// Matrices are column-major (m[col*4 + row]), as OpenGL expects.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pf {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

// How far from the origin and how big anything in a level may be. Content readers refuse values
// outside these, and the physics world clamps what still arrives outside them: Bullet's broadphase
// tree corrupts the heap when handed a box of 1e30 or a body at 1e30.
constexpr float kWorldExtent = 10000.0f;  // metres from the origin, on each axis
constexpr float kMinSize = 0.001f;        // a size (full width, radius, height) in metres
constexpr float kMaxSize = 2000.0f;
constexpr float kMinMass = 0.001f;  // kilograms
constexpr float kMaxMass = 1.0e6f;

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr bool operator==(const Vec2&) const = default;
  float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3 mul(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
  Vec3& operator+=(Vec3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  Vec3& operator-=(Vec3 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  Vec3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  constexpr bool operator==(const Vec3&) const = default;
  float length() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float lengthSq() const { return x * x + y * y + z * z; }
  Vec3 normalized() const {
    float l = length();
    return l > 1e-8f ? *this / l : Vec3{};
  }
  static constexpr Vec3 up() { return {0, 1, 0}; }
  static constexpr Vec3 forward() { return {0, 0, 1}; }
  static constexpr Vec3 right() { return {1, 0, 0}; }
  static constexpr Vec3 one() { return {1, 1, 1}; }
};

constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline float distance(Vec3 a, Vec3 b) { return (a - b).length(); }

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr bool operator==(const Quat&) const = default;

  static Quat axisAngle(Vec3 axis, float degrees) {
    Vec3 a = axis.normalized();
    float h = degrees * kDeg2Rad * 0.5f, s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
  }
  // Degrees; roll (z) first, then pitch (x), then yaw (y).
  static Quat euler(float xDeg, float yDeg, float zDeg) {
    return axisAngle({0, 1, 0}, yDeg) * axisAngle({1, 0, 0}, xDeg) * axisAngle({0, 0, 1}, zDeg);
  }
  static Quat euler(Vec3 deg) { return euler(deg.x, deg.y, deg.z); }

  constexpr Quat operator*(Quat o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  constexpr Quat conjugate() const { return {-x, -y, -z, w}; }
  Quat normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    return l > 1e-8f ? Quat{x / l, y / l, z / l, w / l} : Quat{};
  }
  constexpr Vec3 rotate(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
  }
  Vec3 forward() const { return rotate({0, 0, 1}); }
  Vec3 up() const { return rotate({0, 1, 0}); }
  Vec3 right() const { return rotate({1, 0, 0}); }

  // Inverse of euler(): degrees, each in [0, 360).
  Vec3 toEuler() const {
    float sinX = 2.0f * (w * x - y * z);
    sinX = std::clamp(sinX, -1.0f, 1.0f);
    float ex, ey, ez;
    ex = std::asin(sinX);
    if (std::fabs(sinX) > 0.9999f) {
      ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
      ez = 0;
    } else {
      ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
      ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
    }
    auto wrap = [](float r) {
      float d = std::fmod(r * kRad2Deg, 360.0f);
      return d < 0 ? d + 360.0f : d;
    };
    return {wrap(ex), wrap(ey), wrap(ez)};
  }

  // Rotation whose forward (+Z) looks along dir, keeping up as close to `up` as possible.
  static Quat lookRotation(Vec3 dir, Vec3 up = {0, 1, 0});
};

Quat slerp(Quat a, Quat b, float t);

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;
  static constexpr Color rgb255(int r, int g, int b, int a = 255) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
};

struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  static Mat4 identity() { return {}; }
  static Mat4 translation(Vec3 t);
  static Mat4 scale(Vec3 s);
  static Mat4 rotation(Quat q);
  static Mat4 trs(Vec3 t, Quat r, Vec3 s);
  // Left-handed view looking along +Z of the camera pose.
  static Mat4 view(Vec3 eye, Quat rot);
  // Perspective for a left-handed view space (camera looks along +Z), GL clip space.
  static Mat4 perspective(float fovYDeg, float aspect, float nearZ, float farZ);
  static Mat4 ortho(float l, float r, float b, float t, float n, float f);
  Mat4 operator*(const Mat4& o) const;
  Vec3 transformPoint(Vec3 p) const;
  Vec3 transformDir(Vec3 d) const;
  Mat4 inverse() const;
};

inline float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Money, points and health are 32-bit: a result past either end sticks at that end instead of
// wrapping round.
inline int saturateToInt(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
inline int saturatingAdd(int a, int b) { return saturateToInt(int64_t(a) + b); }
inline int saturatingSub(int a, int b) { return saturateToInt(int64_t(a) - b); }
inline float moveTowards(float cur, float target, float maxDelta) {
  if (std::fabs(target - cur) <= maxDelta) return target;
  return cur + (target > cur ? maxDelta : -maxDelta);
}
// Shortest signed difference b - a in degrees, in [-180, 180].
inline float deltaAngle(float a, float b) {
  float d = std::fmod(b - a, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return d;
}
// Round half to even, as the game's number formatting expects.
inline double roundHalfEven(double v) { return std::nearbyint(v); }

}  // namespace pf
