// What the renderer's files share: the GPU objects it keeps, the per-instance record, an entry
// of the visible list, a pass timer and small GL helpers. Only the renderer's own files include it.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <map>
#include <vector>

#include "platform/misc/log.h"
#include "platform/render/gl.h"
#include "platform/render/renderer.h"

namespace pf::render_parts {

// Past this many times the quality's LOD distance, meshes use their distant level: a car there is
// a few dozen pixels long at most.
constexpr float kDistantLod = 1.6f;

// Mip levels below the UI atlas's full size: UI is drawn near its size, so two are plenty.
constexpr int kAtlasMipLevels = 2;
static_assert(UiAtlas::kBlock == 1 << kAtlasMipLevels);

struct Instance {
  float model[16];
  float color[4];
  float uv[4];
  float params[4];
};
static_assert(sizeof(Instance) == 112);

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei indexCount = 0;
  uint32_t farMesh = 0;      // lighter version for distant objects, 0 = none
  uint32_t distantMesh = 0;  // lighter still, for objects far off (kDistantLod), 0 = none
  uint32_t shadowMesh = 0;   // volumes only, for the shadow pass, 0 = none
  Vec3 bmin, bmax;
  Vec3 centre;
  float radius = 0;
};

struct GpuTexture {
  GLuint id = 0;
};

inline GLuint compile(GLenum type, const char* src, const char* name) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::error(std::string("Renderer: shader ") + name + " does not compile: " + log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

inline GLuint program(const char* vs, const char* fs, const char* name) {
  GLuint v = compile(GL_VERTEX_SHADER, vs, name), f = compile(GL_FRAGMENT_SHADER, fs, name);
  if (!v || !f) return 0;
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    Log::error(std::string("Renderer: program ") + name + " does not link: " + log);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// A UI atlas page's texture with empty levels (left bound): what it holds is sent by piece. The
// glyph page keeps one byte a texel and reads as white with that alpha.
inline GLuint makeAtlasPage(bool glyphs, int height) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  // One mip level per pixel (not a blend of two): UI is drawn near its size, and blending levels
  // costs a software rasteriser dearly. The levels are bounded before they are made, so the
  // driver never holds a full chain.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, kAtlasMipLevels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  if (glyphs) {
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  }
  for (int level = 0; level <= kAtlasMipLevels; ++level)
    glTexImage2D(GL_TEXTURE_2D, level, glyphs ? GL_R8 : GL_RGBA8,
                 (glyphs ? UiAtlas::kSize : UiAtlas::kSpriteWidth) >> level,
                 height >> level, 0, glyphs ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  return tex;
}

// Sends one atlas piece (its page's texture bound) and its part of the smaller levels.
inline void sendAtlasPiece(const UiAtlas::Piece& piece) {
  std::vector<uint8_t> coverage;
  auto send = [&](int level, int x, int y, const Pixmap& px) {
    const void* data = px.pixels.data();
    if (piece.glyphs) {
      coverage.resize(static_cast<size_t>(px.width) * px.height);
      for (size_t i = 0; i < coverage.size(); ++i) coverage[i] = px.pixels[i * 4 + 3];
      data = coverage.data();
    }
    glTexSubImage2D(GL_TEXTURE_2D, level, x, y, px.width, px.height,
                    piece.glyphs ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, data);
  };
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  send(0, piece.x, piece.y, piece.pixels);
  for (int level = 1; level <= kAtlasMipLevels; ++level) {
    int lx0 = 0, ly0 = 0, lx1 = piece.pixels.width, ly1 = piece.pixels.height;
    Pixmap part = reduceRegion(piece.pixels, level, lx0, ly0, lx1, ly1);
    if (!part.empty()) send(level, (piece.x >> level) + lx0, (piece.y >> level) + ly0, part);
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

inline Vec3 toLinear(Color c, float k = 1) { return Vec3{c.r * c.r, c.g * c.g, c.b * c.b} * k; }

inline void setVec3(GLuint p, const char* n, Vec3 v) {
  glUniform3f(glGetUniformLocation(p, n), v.x, v.y, v.z);
}
inline void setMat4(GLuint p, const char* n, const Mat4& m) {
  glUniformMatrix4fv(glGetUniformLocation(p, n), 1, GL_FALSE, m.m);
}

struct Plane {
  Vec3 n;
  float d;
};

// Frustum planes of a view-projection matrix (GL clip space), normals pointing inwards.
inline std::array<Plane, 6> frustumPlanes(const Mat4& vp) {
  auto row = [&](int r) {
    return std::array<float, 4>{vp.m[r], vp.m[4 + r], vp.m[8 + r], vp.m[12 + r]};
  };
  auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  std::array<Plane, 6> out;
  auto make = [](std::array<float, 4> a, std::array<float, 4> b, float s) {
    Vec3 n{a[0] + s * b[0], a[1] + s * b[1], a[2] + s * b[2]};
    float d = a[3] + s * b[3];
    float l = n.length();
    return Plane{n / l, d / l};
  };
  out[0] = make(r3, r0, 1);
  out[1] = make(r3, r0, -1);
  out[2] = make(r3, r1, 1);
  out[3] = make(r3, r1, -1);
  out[4] = make(r3, r2, 1);
  out[5] = make(r3, r2, -1);
  return out;
}

inline bool sphereVisible(const std::array<Plane, 6>& planes, Vec3 c, float r) {
  for (const Plane& p : planes)
    if (dot(p.n, c) + p.d < -r) return false;
  return true;
}

inline void fillInstance(Instance& in, const DrawItem& it) {
  std::copy(it.model.m, it.model.m + 16, in.model);
  const Material& m = it.material;
  in.color[0] = m.color.r, in.color[1] = m.color.g, in.color[2] = m.color.b,
  in.color[3] = m.color.a;
  in.uv[0] = m.tiling.x, in.uv[1] = m.tiling.y, in.uv[2] = m.offset.x, in.uv[3] = m.offset.y;
  in.params[0] = m.emission;
  in.params[1] = m.worldMapped ? 1.0f : 0.0f;
  in.params[2] = m.unlit ? 1.0f : 0.0f;
  in.params[3] = 0;
}

inline float maxScale(const Mat4& m) {
  auto col = [&](int c) { return Vec3{m.m[c * 4], m.m[c * 4 + 1], m.m[c * 4 + 2]}.lengthSq(); };
  return std::sqrt(std::max({col(0), col(1), col(2)}));
}

// Adds the time from its making to its end (or to stop()) to a pass's milliseconds; with exact
// timing it first waits for the GL to finish what the pass asked for.
class PassTimer {
 public:
  PassTimer(double& out, bool exact)
      : out_(out), exact_(exact), t0_(std::chrono::steady_clock::now()) {}
  ~PassTimer() { stop(); }
  void stop() {
    if (done_) return;
    done_ = true;
    if (exact_) glFinish();
    out_ +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0_).count();
  }

 private:
  double& out_;
  bool exact_;
  bool done_ = false;
  std::chrono::steady_clock::time_point t0_;
};

}  // namespace pf::render_parts

namespace pf {

using namespace render_parts;

struct Renderer::Gpu {
  // [shadow taps 0/1/2][fog off/on][opaque/alpha][without/with lamps and headlights]
  // [untextured/textured]
  // [taps][fog][alpha][lights][baked][kind][tint], built on first use (Renderer::meshProgram)
  GLuint meshPrograms[3][2][2][2][2][3][2] = {};
  bool meshProgramFailed[3][2][2][2][2][3][2] = {};
  GLuint lampTex = 0;  // the still lamps' light on the ground (Renderer::updateLampMap)
  GLuint depthProgram = 0, skyProgram = 0;  // depth: made on first use, as is the weather's
  bool weatherFailed = false;
  GLuint canvasPrograms[3] = {};  // [flat colour, textured, shaped]
  GLuint canvasSamplers[3] = {};  // [nearest, bilinear, bilinear from the mip levels]
  GLuint emptyVao = 0;
  GLuint skyVao = 0, skyVbo = 0, skyEbo = 0;
  GLuint weatherProgram = 0, weatherVao = 0, weatherVbo = 0;
  GLsizei skyIndexCount = 0, skyStarsFirst = 0, skyStarsCount = 0, skySunFirst = 0;
  std::vector<GpuMesh> meshes{GpuMesh{}};          // index 0 unused
  std::vector<GpuTexture> textures{GpuTexture{}};  // index 0 = white
  std::multimap<size_t, std::pair<MeshDesc, MeshId>> meshCache;
  std::map<TextureKind, TextureId> textureCache;
  GLuint whiteTexture = 0;

  GLuint instanceVbo = 0;
  size_t instanceCapacity = 0;
  size_t instanceUsed = 0;
  std::vector<Instance> staging;

  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = 0;
  // The still casters' map: drawn when its key changes, copied into shadowTex every frame.
  GLuint keptFbo = 0, keptTex = 0;
  uint64_t keptKey = 0;
  bool copyImage = false;  // the GL copies textures directly (else through a blit)

  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
  int sceneW = 0, sceneH = 0;

  GLuint canvasVao = 0, canvasVbo = 0, canvasEbo = 0;
  GLuint atlasTex = 0, glyphTex = 0;  // the UI atlas's sprite and glyph pages
  int glyphHeight = 0;                // the glyph page grows once; its texture follows
  bool canvasUniformsSet = false;
};

struct Renderer::Visible {
  const DrawItem* item;
  float distance;
  uint32_t mesh;     // the item's mesh or a lighter level of it
  float lights = 0;  // the moving lights (headlights) that reach it: see assignLights()
  bool baked = false;  // the lamp map reaches it
  bool far = false;    // drawn by the program that lights it at the corners only
};

}  // namespace pf
