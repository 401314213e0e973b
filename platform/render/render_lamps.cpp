// The lamp map: the light of every lamp that never moves, worked out once on the ground into a
// texture that the mesh programs read one texel a pixel from, in place of running each lamp's
// light for every pixel. Headlights and other moving lights stay per pixel.
#include "platform/render/renderer_parts.h"

namespace pf {

namespace {

constexpr float kTexel = 0.5f;  // metres a side, at most; a large level gets coarser texels
constexpr int kMaxTexels = 1024;
constexpr float kGround = 0;  // the height the pools are worked out at

uint64_t mix(uint64_t h, const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  return h;
}

}  // namespace

bool Renderer::updateLampMap() {
  Gpu& g = *gpu_;
  uint64_t key = 1469598103934665603ull;
  int still = 0;
  if (env_.localLights > 0)
    for (const LightSource& l : lights_) {
      if (!l.still) continue;
      ++still;
      key = mix(key, &l.position, sizeof l.position);
      key = mix(key, &l.color, sizeof l.color);
      key = mix(key, &l.intensity, sizeof l.intensity);
      key = mix(key, &l.range, sizeof l.range);
      key = mix(key, &l.direction, sizeof l.direction);
      key = mix(key, &l.spotAngle, sizeof l.spotAngle);
    }
  if (still == 0) {
    lampMap_.key = 0;
    return false;
  }
  key = mix(key, &env_.localLights, sizeof env_.localLights);
  if (key == 0) key = 1;
  if (key == lampMap_.key) return true;
  lampMap_.key = key;

  // The ground the still lamps reach, a texel beyond on every side so that the edge reads as dark.
  float x0 = 1e30f, z0 = 1e30f, x1 = -1e30f, z1 = -1e30f;
  for (const LightSource& l : lights_)
    if (l.still) {
      x0 = std::min(x0, l.position.x - l.range), x1 = std::max(x1, l.position.x + l.range);
      z0 = std::min(z0, l.position.z - l.range), z1 = std::max(z1, l.position.z + l.range);
    }
  float texel = std::max({kTexel, (x1 - x0) / (kMaxTexels - 2), (z1 - z0) / (kMaxTexels - 2)});
  x0 -= texel, z0 -= texel, x1 += texel, z1 += texel;
  int w = std::clamp(static_cast<int>(std::ceil((x1 - x0) / texel)), 2, kMaxTexels);
  int h = std::clamp(static_cast<int>(std::ceil((z1 - z0) / texel)), 2, kMaxTexels);
  LampMap& map = lampMap_;
  map.x0 = x0, map.z0 = z0, map.width = w * texel, map.depth = h * texel;
  map.cellsX = std::max(1, static_cast<int>(std::ceil(map.width / map.cell)));
  map.cellsZ = std::max(1, static_cast<int>(std::ceil(map.depth / map.cell)));
  map.reach.assign(static_cast<size_t>(map.cellsX) * map.cellsZ, 0);

  // The same light as the per-pixel code's, for a face looking straight up at the ground.
  std::vector<float> rgb(static_cast<size_t>(w) * h * 3, 0.0f);
  for (const LightSource& l : lights_) {
    if (!l.still) continue;
    Vec3 c = toLinear(l.color, l.intensity * env_.localLights);
    Vec3 axis = l.direction.lengthSq() > 1e-8f ? l.direction.normalized() : Vec3{0, -1, 0};
    float cosEdge =
        l.spotAngle > 0 ? std::cos(std::clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad) : -3.0f;
    float soft = 1.0f / std::max(l.spotAngle > 0 ? (1.0f - cosEdge) * 0.35f : 1.0f, 1e-6f);
    int tx0 = std::max(0, static_cast<int>((l.position.x - l.range - x0) / texel));
    int tx1 = std::min(w - 1, static_cast<int>((l.position.x + l.range - x0) / texel) + 1);
    int tz0 = std::max(0, static_cast<int>((l.position.z - l.range - z0) / texel));
    int tz1 = std::min(h - 1, static_cast<int>((l.position.z + l.range - z0) / texel) + 1);
    for (int tz = tz0; tz <= tz1; ++tz)
      for (int tx = tx0; tx <= tx1; ++tx) {
        Vec3 p{x0 + (tx + 0.5f) * texel, kGround, z0 + (tz + 0.5f) * texel};
        Vec3 d = l.position - p;
        float dd = std::max(d.lengthSq(), 1e-8f), dist = std::sqrt(dd);
        float fall = std::clamp(1.0f - dist / l.range, 0.0f, 1.0f);
        if (fall <= 0) continue;
        Vec3 dir = d * (1.0f / dist);
        float t = std::clamp((dot(dir * -1.0f, axis) - cosEdge) * soft, 0.0f, 1.0f);
        float k = std::max(dir.y, 0.0f) * fall * fall * t * t * (3 - 2 * t);
        float* o = &rgb[(static_cast<size_t>(tz) * w + tx) * 3];
        o[0] += c.x * k, o[1] += c.y * k, o[2] += c.z * k;
      }
    // The cells it reaches, by the distance from the lamp to each cell's nearest point.
    for (int cz = 0; cz < map.cellsZ; ++cz)
      for (int cx = 0; cx < map.cellsX; ++cx) {
        float ax = x0 + cx * map.cell, az = z0 + cz * map.cell;
        float nx = std::clamp(l.position.x, ax, ax + map.cell) - l.position.x;
        float nz = std::clamp(l.position.z, az, az + map.cell) - l.position.z;
        if (nx * nx + nz * nz < l.range * l.range)
          map.reach[static_cast<size_t>(cz) * map.cellsX + cx] = 1;
      }
  }
  if (!g.lampTex) glGenTextures(1, &g.lampTex);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, g.lampTex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // Bytes read faster than half floats on a software rasteriser; the square root of a quarter
  // keeps the dim edges of the pools smooth and lets three overlapping lamps add up.
  std::vector<uint8_t> bytes(static_cast<size_t>(w) * h * 4, 255);
  for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i)
    for (size_t c = 0; c < 3; ++c)
      bytes[i * 4 + c] = static_cast<uint8_t>(
          std::lround(std::sqrt(std::clamp(rgb[i * 3 + c] * 0.25f, 0.0f, 1.0f)) * 255));
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glActiveTexture(GL_TEXTURE0);
  ++resourcesMade_;
  return true;
}

bool Renderer::lampMapReaches(Vec3 c, Vec3 h) const {
  const LampMap& map = lampMap_;
  if (map.key == 0 || map.reach.empty()) return false;
  int cx0 = static_cast<int>(std::floor((c.x - h.x - map.x0) / map.cell));
  int cx1 = static_cast<int>(std::floor((c.x + h.x - map.x0) / map.cell));
  int cz0 = static_cast<int>(std::floor((c.z - h.z - map.z0) / map.cell));
  int cz1 = static_cast<int>(std::floor((c.z + h.z - map.z0) / map.cell));
  cx0 = std::max(cx0, 0), cz0 = std::max(cz0, 0);
  cx1 = std::min(cx1, map.cellsX - 1), cz1 = std::min(cz1, map.cellsZ - 1);
  for (int cz = cz0; cz <= cz1; ++cz)
    for (int cx = cx0; cx <= cx1; ++cx)
      if (map.reach[static_cast<size_t>(cz) * map.cellsX + cx]) return true;
  return false;
}

void Renderer::setLampMapUniforms(unsigned p) const {
  const LampMap& map = lampMap_;
  glUniform4f(glGetUniformLocation(p, "uLampRect"), map.x0, map.z0,
              1.0f / std::max(map.width, 1e-3f), 1.0f / std::max(map.depth, 1e-3f));
}

}  // namespace pf
