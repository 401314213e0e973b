// Sections: presets | GPU objects | resources | frame | passes (shadow, scene, sky, canvas) |
// readback
#include "platform/render/renderer.h"

#include <cstddef>
#include <type_traits>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <map>

#include "platform/misc/log.h"
#include "platform/render/gl.h"
#include "platform/render/shaders.h"

namespace pf {

// ----------------------------------------------------------------------------------------- presets

Environment Environment::day() { return {}; }

Environment Environment::night() {
  Environment e;
  e.skyTop = {0.01f, 0.02f, 0.07f};
  e.skyHorizon = {0.07f, 0.1f, 0.2f};
  e.skyGround = {0.03f, 0.04f, 0.06f};
  e.sunDirection = {0.3f, -0.8f, -0.4f};  // the moon
  e.sunColor = {0.55f, 0.65f, 0.9f};
  e.sunIntensity = 0.35f;
  e.sunDisc = 0.4f;
  e.ambientSky = {0.2f, 0.25f, 0.42f};
  e.ambientGround = {0.1f, 0.1f, 0.14f};
  e.ambientIntensity = 0.4f;
  e.fogColor = {0.06f, 0.08f, 0.15f};
  e.fogStart = 40;
  e.fogEnd = 260;
  e.stars = 1;
  e.emissionStrength = 1.6f;
  e.localLights = 1;
  return e;
}

Environment Environment::overcast() {
  Environment e;
  e.skyTop = {0.38f, 0.42f, 0.48f};
  e.skyHorizon = {0.62f, 0.65f, 0.69f};
  e.skyGround = {0.4f, 0.42f, 0.44f};
  e.sunColor = {0.85f, 0.88f, 0.92f};
  e.sunIntensity = 0.45f;
  e.sunDisc = 0;
  e.ambientSky = {0.62f, 0.66f, 0.72f};
  e.ambientGround = {0.4f, 0.4f, 0.41f};
  e.ambientIntensity = 0.9f;
  e.fogColor = {0.6f, 0.63f, 0.67f};
  e.fogStart = 30;
  e.fogEnd = 220;
  e.emissionStrength = 1.0f;
  return e;
}

Environment Environment::snow() {
  Environment e = overcast();
  e.skyTop = {0.6f, 0.68f, 0.78f};
  e.skyHorizon = {0.86f, 0.89f, 0.93f};
  e.fogColor = {0.86f, 0.89f, 0.93f};
  e.sunIntensity = 0.55f;
  e.ambientSky = {0.75f, 0.8f, 0.88f};
  e.fogStart = 25;
  e.fogEnd = 200;
  return e;
}

Environment Environment::dusk() {
  Environment e;
  e.skyTop = {0.18f, 0.22f, 0.45f};
  e.skyHorizon = {0.98f, 0.6f, 0.35f};
  e.skyGround = {0.3f, 0.25f, 0.25f};
  e.sunDirection = {-0.8f, -0.18f, 0.55f};
  e.sunColor = {1.0f, 0.7f, 0.45f};
  e.sunIntensity = 0.8f;
  e.ambientSky = {0.45f, 0.42f, 0.55f};
  e.ambientGround = {0.3f, 0.25f, 0.24f};
  e.fogColor = {0.85f, 0.6f, 0.45f};
  e.emissionStrength = 1.1f;
  e.localLights = 0.5f;
  return e;
}

const std::vector<QualityLevel>& defaultQualityLevels() {
  // clang-format off
  static const std::vector<QualityLevel> levels{
      // name        scale  shadows map  shadow m  draw m  lod m
      {"Very Low",   0.5f,  false,  1024, 40,      150,    15},
      {"Low",        0.75f, false,  1024, 50,      220,    20},
      {"Medium",     1.0f,  false,  1024, 50,      320,    30},
      {"High",       1.0f,  true,   1024, 60,      500,    40},
      {"Ultra",      1.0f,  true,   1536, 100,     800,    80},
  };
  // clang-format on
  // Ultra's map: over its 100 m a texel is 6.5 cm, about High's 5.9 cm over 60 m, and its two-tap
  // filter softens the edge past the texel (four taps looked the same to the eye and cost a
  // software rasteriser 2 to 6 ms more a frame; one tap shows the texels' steps). A 2048 map
  // bought 4.9 cm for 78% more texels to clear and fill, which a software rasteriser pays for in
  // full.
  return levels;
}

// ------------------------------------------------------------------------------------- GPU objects

namespace {

// Past this many times the quality's LOD distance, meshes use their distant level: a car there is
// a few dozen pixels long at most.
constexpr float kDistantLod = 2.5f;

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

GLuint compile(GLenum type, const char* src, const char* name) {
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

GLuint program(const char* vs, const char* fs, const char* name) {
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
GLuint makeAtlasPage(bool glyphs, int height) {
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
    glTexImage2D(GL_TEXTURE_2D, level, glyphs ? GL_R8 : GL_RGBA8, UiAtlas::kSize >> level,
                 height >> level, 0, glyphs ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  return tex;
}

// Sends one atlas piece (its page's texture bound) and its part of the smaller levels.
void sendAtlasPiece(const UiAtlas::Piece& piece) {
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

Vec3 toLinear(Color c, float k = 1) { return Vec3{c.r * c.r, c.g * c.g, c.b * c.b} * k; }

void setVec3(GLuint p, const char* n, Vec3 v) {
  glUniform3f(glGetUniformLocation(p, n), v.x, v.y, v.z);
}
void setMat4(GLuint p, const char* n, const Mat4& m) {
  glUniformMatrix4fv(glGetUniformLocation(p, n), 1, GL_FALSE, m.m);
}

struct Plane {
  Vec3 n;
  float d;
};

// Frustum planes of a view-projection matrix (GL clip space), normals pointing inwards.
std::array<Plane, 6> frustumPlanes(const Mat4& vp) {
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

bool sphereVisible(const std::array<Plane, 6>& planes, Vec3 c, float r) {
  for (const Plane& p : planes)
    if (dot(p.n, c) + p.d < -r) return false;
  return true;
}

size_t hashDesc(const MeshDesc& d) {
  size_t h = static_cast<size_t>(d.kind) * 1315423911u;
  auto mix = [&](float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    h ^= bits + 0x9e3779b9 + (h << 6) + (h >> 2);
  };
  mix(d.size.x), mix(d.size.y), mix(d.size.z), mix(static_cast<float>(d.segments)),
      mix(d.thickness);
  h ^= d.wheels ? 0x5bd1e995 : 0;
  return h;
}

}  // namespace

struct Renderer::Gpu {
  // [shadow taps 0/1/2][fog off/on][opaque/alpha][without/with lamps and headlights]
  // [untextured/textured]
  GLuint meshPrograms[3][2][2][2][2] = {};  // built on first use (Renderer::meshProgram)
  bool meshProgramFailed[3][2][2][2][2] = {};
  GLuint depthProgram = 0, skyProgram = 0;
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

Renderer::Renderer() : quality_(defaultQualityLevels()[3]) {}
Renderer::~Renderer() { shutdown(); }

bool Renderer::init() {
  if (ready_) return true;
  if (epoxy_gl_version() < 33) {
    Log::error("Renderer: needs an OpenGL 3.3 context");
    return false;
  }
  gpu_ = std::make_unique<Gpu>();
  Gpu& g = *gpu_;
  // Of the 48 mesh variants a session uses a handful (one shadow filter, day or night), and each
  // linked program holds about 1.5 MB in a software driver: they are built on first use. The
  // plainest one is built here, so a driver that cannot compile the mesh shader fails init.
  bool compiled = meshProgram(0, true, false, false, true) != 0;
  g.depthProgram = program(shaders::kDepthVertex, shaders::kDepthFragment, "depth");
  g.skyProgram = program(shaders::kSkyVertex, shaders::kSkyFragment, "sky");
  g.weatherProgram = program(shaders::kWeatherVertex, shaders::kWeatherFragment, "weather");
  compiled = compiled && g.weatherProgram;
  for (int shaped = 0; shaped < 2; ++shaped) {
    std::string fs = std::string("#version 330 core\n#define SHAPED ") + char('0' + shaped) + "\n" +
                     shaders::kCanvasFragment;
    g.canvasPrograms[1 + shaped] = program(shaders::kCanvasVertex, fs.c_str(), "canvas");
    compiled = compiled && g.canvasPrograms[1 + shaped];
  }
  g.canvasPrograms[0] = program(shaders::kCanvasVertex, shaders::kCanvasFlatFragment, "canvas");
  compiled = compiled && g.canvasPrograms[0];
  if (!compiled || !g.depthProgram || !g.skyProgram) {
    gpu_.reset();
    return false;
  }
  glGenVertexArrays(1, &g.emptyVao);
  glGenBuffers(1, &g.instanceVbo);
  g.copyImage = epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_copy_image");
  buildSkyGeometry();
  {
    const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glGenVertexArrays(1, &g.weatherVao);
    glGenBuffers(1, &g.weatherVbo);
    glBindVertexArray(g.weatherVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.weatherVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glBindVertexArray(0);
  }

  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &g.whiteTexture);
  glBindTexture(GL_TEXTURE_2D, g.whiteTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  g.textures[0].id = g.whiteTexture;

  // Canvas geometry: one stream buffer, attributes as in Vertex2D.
  glGenVertexArrays(1, &g.canvasVao);
  glGenBuffers(1, &g.canvasVbo);
  glGenBuffers(1, &g.canvasEbo);
  glBindVertexArray(g.canvasVao);
  glBindBuffer(GL_ARRAY_BUFFER, g.canvasVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.canvasEbo);
  const GLsizei st = sizeof(Vertex2D);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, st,
                        reinterpret_cast<void*>(offsetof(Vertex2D, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, st,
                        reinterpret_cast<void*>(offsetof(Vertex2D, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, st,
                        reinterpret_cast<void*>(offsetof(Vertex2D, r)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, st,
                        reinterpret_cast<void*>(offsetof(Vertex2D, lx)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, st,
                        reinterpret_cast<void*>(offsetof(Vertex2D, halfW)));
  glEnableVertexAttribArray(5);
  glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, st,
                        reinterpret_cast<void*>(offsetof(Vertex2D, fillMode)));
  glBindVertexArray(0);

  // The pages are made empty; the canvas passes send what the atlas draws (each sprite and
  // glyph as it is added, from here on) with the matching part of the smaller levels. A full
  // upload and mipmap build here cost a software driver about 0.1 s before the first frame.
  g.atlasTex = makeAtlasPage(false, UiAtlas::kSpriteHeight);
  g.glyphTex = makeAtlasPage(true, g.glyphHeight = UiAtlas::shared().height());
  glBindTexture(GL_TEXTURE_2D, 0);
  UiAtlas::shared().startSending();
  glGenSamplers(3, g.canvasSamplers);
  const GLint minFilters[3] = {GL_NEAREST, GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST};
  for (int i = 0; i < 3; ++i) {
    GLuint s = g.canvasSamplers[i];
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, minFilters[i]);
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, i == 0 ? GL_NEAREST : GL_LINEAR);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }

  ready_ = true;
  return true;
}

void Renderer::shutdown() {
  if (!gpu_) return;
  Gpu& g = *gpu_;
  UiAtlas::shared().stopSending();
  // Only touch GL if a context is still current (the window may already be gone at exit).
  if (epoxy_gl_version() > 0) {
    for (GpuMesh& m : g.meshes) {
      if (m.vao) glDeleteVertexArrays(1, &m.vao);
      if (m.vbo) glDeleteBuffers(1, &m.vbo);
      if (m.ebo) glDeleteBuffers(1, &m.ebo);
    }
    for (GpuTexture& t : g.textures)
      if (t.id) glDeleteTextures(1, &t.id);
    for (auto& byFog : g.meshPrograms)
      for (auto& byAlpha : byFog)
        for (auto& byLights : byAlpha)
          for (auto& byTexture : byLights)
            for (GLuint p : byTexture)
              if (p) glDeleteProgram(p);
    GLuint progs[] = {g.depthProgram,      g.skyProgram,        g.weatherProgram,
                      g.canvasPrograms[0], g.canvasPrograms[1], g.canvasPrograms[2]};
    for (GLuint p : progs)
      if (p) glDeleteProgram(p);
    glDeleteSamplers(3, g.canvasSamplers);
    glDeleteVertexArrays(1, &g.emptyVao);
    glDeleteVertexArrays(1, &g.skyVao);
    glDeleteVertexArrays(1, &g.weatherVao);
    glDeleteBuffers(1, &g.weatherVbo);
    GLuint skyBufs[] = {g.skyVbo, g.skyEbo};
    glDeleteBuffers(2, skyBufs);
    glDeleteVertexArrays(1, &g.canvasVao);
    GLuint bufs[] = {g.instanceVbo, g.canvasVbo, g.canvasEbo};
    glDeleteBuffers(3, bufs);
    glDeleteTextures(1, &g.atlasTex);
    glDeleteTextures(1, &g.glyphTex);
    if (g.shadowFbo) glDeleteFramebuffers(1, &g.shadowFbo);
    if (g.shadowTex) glDeleteTextures(1, &g.shadowTex);
    if (g.keptFbo) glDeleteFramebuffers(1, &g.keptFbo);
    if (g.keptTex) glDeleteTextures(1, &g.keptTex);
    if (g.sceneFbo) glDeleteFramebuffers(1, &g.sceneFbo);
    if (g.sceneColor) glDeleteRenderbuffers(1, &g.sceneColor);
    if (g.sceneDepth) glDeleteRenderbuffers(1, &g.sceneDepth);
  }
  gpu_.reset();
  ready_ = false;
}

GLuint Renderer::meshProgram(int taps, bool fog, bool alpha, bool lights, bool textured) {
  Gpu& g = *gpu_;
  GLuint& p = g.meshPrograms[taps][fog][alpha][lights][textured];
  bool& failed = g.meshProgramFailed[taps][fog][alpha][lights][textured];
  if (p || failed) return p;
  std::string defs = std::string("#version 330 core\n#define SHADOW_TAPS ") + "012"[taps] +
                     "\n#define FOG " + char('0' + fog) + "\n#define ALPHA " + char('0' + alpha) +
                     "\n#define LIGHTS " + char('0' + lights) + "\n#define TEXTURED " +
                     char('0' + textured) + "\n#define MAX_LIGHTS " + std::to_string(kMaxLights) +
                     "\n";
  std::string vs = defs + shaders::kMeshVertex, fs = defs + shaders::kMeshFragment;
  p = program(vs.c_str(), fs.c_str(), "mesh");
  ++resourcesMade_;
  failed = p == 0;  // logged once by program(); the variant then draws nothing
  return p;
}

// --------------------------------------------------------------------------------------- resources

MeshId Renderer::createMesh(const MeshData& data) {
  if (!ready_ || data.indices.empty()) return {};
  Gpu& g = *gpu_;
  GpuMesh m;
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ebo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, data.vertices.size() * sizeof(Vertex), data.vertices.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, data.indices.size() * 4, data.indices.data(),
               GL_STATIC_DRAW);
  const GLsizei st = sizeof(Vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, st,
                        reinterpret_cast<void*>(offsetof(Vertex, px)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, st,
                        reinterpret_cast<void*>(offsetof(Vertex, nx)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, st, reinterpret_cast<void*>(offsetof(Vertex, u)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, st,
                        reinterpret_cast<void*>(offsetof(Vertex, r)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, st,
                        reinterpret_cast<void*>(offsetof(Vertex, emission)));
  // Per-instance attributes: pointers are set per batch (GL 3.3 has no base instance).
  for (GLuint loc = 5; loc <= 11; ++loc) {
    glEnableVertexAttribArray(loc);
    glVertexAttribDivisor(loc, 1);
  }
  glBindVertexArray(0);
  m.indexCount = static_cast<GLsizei>(data.indices.size());
  ++resourcesMade_;
  m.bmin = data.boundsMin;
  m.bmax = data.boundsMax;
  m.centre = (data.boundsMin + data.boundsMax) * 0.5f;
  m.radius = (data.boundsMax - data.boundsMin).length() * 0.5f;
  g.meshes.push_back(m);
  return MeshId{static_cast<uint32_t>(g.meshes.size() - 1)};
}

MeshId Renderer::mesh(const MeshDesc& desc) {
  if (!ready_) return {};
  size_t h = hashDesc(desc);
  auto range = gpu_->meshCache.equal_range(h);
  for (auto it = range.first; it != range.second; ++it)
    if (it->second.first == desc) return it->second.second;
  MeshId id = createMesh(generateMesh(desc));
  if (!id) return id;
  gpu_->meshCache.emplace(h, std::make_pair(desc, id));
  if (desc.detail >= MeshDesc::kFull && hasDetailLevels(desc.kind)) {
    MeshDesc far = desc, distant = desc, shadow = desc;
    far.detail = MeshDesc::kFar;
    distant.detail = MeshDesc::kDistant;
    shadow.detail = MeshDesc::kShadow;
    MeshId farId = mesh(far), shadowId = mesh(shadow);
    MeshId distantId = hasDistantLevel(desc.kind) ? mesh(distant) : farId;
    gpu_->meshes[id.value].farMesh = farId.value;
    gpu_->meshes[id.value].distantMesh = distantId.value;
    gpu_->meshes[id.value].shadowMesh = shadowId.value;
  }
  return id;
}

Vec3 Renderer::meshBoundsMin(MeshId id) const {
  return gpu_ && id.value < gpu_->meshes.size() ? gpu_->meshes[id.value].bmin : Vec3{};
}
Vec3 Renderer::meshBoundsMax(MeshId id) const {
  return gpu_ && id.value < gpu_->meshes.size() ? gpu_->meshes[id.value].bmax : Vec3{};
}

TextureId Renderer::createTexture(const Pixmap& img, bool repeat, bool mipmaps) {
  if (!ready_ || img.empty()) return {};
  GpuTexture t;
  glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_2D, t.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               img.pixels.data());
  GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  mipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
  if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
  gpu_->textures.push_back(t);
  ++resourcesMade_;
  return TextureId{static_cast<uint32_t>(gpu_->textures.size() - 1)};
}

TextureId Renderer::texture(TextureKind kind) {
  if (!ready_) return {};
  if (kind == TextureKind::White) return {};
  auto it = gpu_->textureCache.find(kind);
  if (it != gpu_->textureCache.end()) return it->second;
  TextureId id = createTexture(generateTexture(kind, 256));
  gpu_->textureCache[kind] = id;
  return id;
}

// ------------------------------------------------------------------------------------------- frame

namespace {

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

}  // namespace

void Renderer::beginFrame(int pixelW, int pixelH) {
  frameW_ = std::max(pixelW, 1);
  frameH_ = std::max(pixelH, 1);
  items_.clear();
  cameras_.clear();
  weather_ = {};
  lights_.clear();
  canvas_.begin(CanvasScaler{}, frameW_, frameH_);
}

void Renderer::submit(const DrawItem& item) {
  if (item.mesh) items_.push_back(item);
}

void Renderer::addCamera(const CameraView& camera) { cameras_.push_back(camera); }

void Renderer::addLight(const LightSource& light) {
  if (light.intensity > 0 && light.range > 0) lights_.push_back(light);
}

struct Renderer::Visible {
  const DrawItem* item;
  float distance;
  uint32_t mesh;     // the item's mesh or a lighter level of it
  float lights = 0;  // the lamps and headlights that reach it: see assignLights()
};

namespace {

void fillInstance(Instance& in, const DrawItem& it) {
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

float maxScale(const Mat4& m) {
  auto col = [&](int c) { return Vec3{m.m[c * 4], m.m[c * 4 + 1], m.m[c * 4 + 2]}.lengthSq(); };
  return std::sqrt(std::max({col(0), col(1), col(2)}));
}

}  // namespace

namespace {

// FNV-1a over the bytes that decide what a frame shows.
struct FrameHash {
  uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <class T>
  void value(const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    bytes(&v, sizeof v);
  }
};

}  // namespace

uint64_t Renderer::frameSignature() const {
  FrameHash f;
  f.value(frameW_), f.value(frameH_);
  f.bytes(quality_.name.data(), quality_.name.size());
  f.value(quality_.resolutionScale), f.value(quality_.shadows), f.value(quality_.shadowMapSize);
  f.value(quality_.drawDistance), f.value(quality_.lodDistance), f.value(quality_.shadowDistance);
  // The sky's values, skipping the padding after its one flag (its bytes are arbitrary).
  if constexpr (std::is_trivially_copyable_v<Environment>) {
    const auto* e = reinterpret_cast<const unsigned char*>(&env_);
    f.bytes(e, offsetof(Environment, fog));
    f.value(env_.fog);
    f.bytes(e + offsetof(Environment, fogColor),
            sizeof(Environment) - offsetof(Environment, fogColor));
  } else {
    return 0;  // the sky holds more than plain values: always draw
  }
  // Under a canvas that covers the frame the scene is not drawn, so its changes don't count.
  if (!canvas_.coversFrame()) {
    f.value(weather_.kind), f.value(weather_.density), f.value(weather_.time);
    f.value(weather_.splashes), f.value(weather_.groundHeight);
    for (const LightSource& l : lights_) {
      f.value(l.position), f.value(l.color), f.value(l.intensity), f.value(l.range);
      f.value(l.direction), f.value(l.spotAngle);
    }
    for (const DrawItem& it : items_) {
      f.value(it.mesh), f.value(it.material.color), f.value(it.material.texture);
      f.value(it.material.tiling), f.value(it.material.offset), f.value(it.material.emission);
      f.value(it.material.worldMapped), f.value(it.material.transparent),
          f.value(it.material.unlit);
      f.value(it.model), f.value(it.sortingOrder), f.value(it.castShadows);
    }
    for (const CameraView& c : cameras_) {
      f.value(c.position), f.value(c.rotation), f.value(c.fov), f.value(c.nearZ), f.value(c.farZ);
      f.value(c.depth), f.value(c.viewport), f.value(c.clear);
    }
  }
  const auto& v = canvas_.vertices();
  if (!v.empty()) f.bytes(v.data(), v.size() * sizeof v[0]);
  const auto& ix = canvas_.indices();
  if (!ix.empty()) f.bytes(ix.data(), ix.size() * sizeof ix[0]);
  for (const auto& b : canvas_.batches()) {
    f.value(b.firstIndex), f.value(b.indexCount), f.value(b.fill), f.value(b.clipped);
    f.value(b.clipX), f.value(b.clipY), f.value(b.clipW), f.value(b.clipH);
  }
  return f.h == 0 ? 1 : f.h;
}

void Renderer::endFrame() {
  stats_ = {};
  drawn_ = false;
  if (!ready_) return;
  if (skipUnchanged_) {
    uint64_t sig = frameSignature();
    if (sig != 0 && sig == lastSignature_) return;
    lastSignature_ = sig;
  }
  drawn_ = true;
  PassTimer sceneTimer(stats_.sceneMs, exactPasses_);
  Gpu& g = *gpu_;
  g.instanceUsed = 0;
  g.staging.clear();

  const float scale = std::clamp(quality_.resolutionScale, 0.25f, 1.0f);
  const bool scaled = scale < 0.999f;
  int targetW = frameW_, targetH = frameH_;
  if (scaled) {
    targetW = std::max(1, static_cast<int>(std::lround(frameW_ * scale)));
    targetH = std::max(1, static_cast<int>(std::lround(frameH_ * scale)));
    if (g.sceneW != targetW || g.sceneH != targetH || !g.sceneFbo) {
      if (!g.sceneFbo) {
        glGenFramebuffers(1, &g.sceneFbo);
        glGenRenderbuffers(1, &g.sceneColor);
        glGenRenderbuffers(1, &g.sceneDepth);
      }
      glBindRenderbuffer(GL_RENDERBUFFER, g.sceneColor);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, targetW, targetH);
      glBindRenderbuffer(GL_RENDERBUFFER, g.sceneDepth);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, targetW, targetH);
      glBindFramebuffer(GL_FRAMEBUFFER, g.sceneFbo);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                g.sceneColor);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.sceneDepth);
      g.sceneW = targetW, g.sceneH = targetH;
    }
  }
  GLuint target = scaled ? g.sceneFbo : 0;

  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, targetW, targetH);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // Lowest depth first; equal depths keep the order they were added in.
  std::vector<const CameraView*> cams;
  for (const CameraView& c : cameras_) cams.push_back(&c);
  std::stable_sort(cams.begin(), cams.end(), [](auto* a, auto* b) { return a->depth < b->depth; });
  if (!canvas_.coversFrame()) {
    for (const CameraView* cam : cams) drawCamera(*cam, target, targetW, targetH);
    stats_.cameras = static_cast<int>(cams.size());
  }

  if (scaled) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.sceneFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // At exactly half size each scene pixel becomes a clean 2 x 2 block, and the cheaper filter
    // saves the software rasteriser a few milliseconds at the lowest quality.
    GLenum filter = scale <= 0.5001f ? GL_NEAREST : GL_LINEAR;
    glBlitFramebuffer(0, 0, targetW, targetH, 0, 0, frameW_, frameH_, GL_COLOR_BUFFER_BIT, filter);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  sceneTimer.stop();
  PassTimer canvasTimer(stats_.canvasMs, exactPasses_);
  drawCanvas();
}

// ------------------------------------------------------------------------------------------ passes

void Renderer::drawCamera(const CameraView& cam, unsigned target, int tw, int th) {
  Gpu& g = *gpu_;
  int vx = static_cast<int>(std::lround(cam.viewport.x * tw)),
      vy = static_cast<int>(std::lround(cam.viewport.y * th));
  int vw = static_cast<int>(std::lround(cam.viewport.w * tw)),
      vh = static_cast<int>(std::lround(cam.viewport.h * th));
  if (vw <= 0 || vh <= 0) return;
  const float drawDistance = std::max(quality_.drawDistance, 1.0f);
  const float farZ = std::max(std::min(cam.farZ, drawDistance), 1.0f);
  const float nearZ = std::clamp(cam.nearZ, 0.01f, farZ * 0.5f);
  Mat4 proj = Mat4::perspective(std::clamp(cam.fov, 1.0f, 179.0f), static_cast<float>(vw) / vh,
                                nearZ, farZ);
  Mat4 viewProj = proj * cam.view();
  auto planes = frustumPlanes(viewProj);

  std::vector<Visible> opaque, transparent;
  for (const DrawItem& it : items_) {
    if (it.mesh.value >= g.meshes.size()) continue;
    const GpuMesh& m = g.meshes[it.mesh.value];
    Vec3 c = it.model.transformPoint(m.centre);
    float r = m.radius * maxScale(it.model);
    float d = distance(c, cam.position);
    if (d - r > farZ || !sphereVisible(planes, c, r)) {
      ++stats_.culled;
      continue;
    }
    uint32_t mesh = it.mesh.value;
    if (m.farMesh && d - r > quality_.lodDistance)
      mesh =
          m.distantMesh && d - r > quality_.lodDistance * kDistantLod ? m.distantMesh : m.farMesh;
    (it.material.transparent ? transparent : opaque).push_back({&it, d, mesh});
  }

  Mat4 lightViewProj;
  bool shadows = false;
  if (quality_.shadows && env_.sunIntensity > 0.01f) {
    // The shadow pass counts as its own stage: its time leaves the scene's, which encloses it.
    double before = stats_.shadowMs;
    {
      PassTimer shadowTimer(stats_.shadowMs, exactPasses_);
      shadows = shadowPass(cam, lightViewProj);
    }
    stats_.sceneMs -= stats_.shadowMs - before;
  }

  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(vx, vy, vw, vh);
  // A camera on part of the window clears only its part.
  if (vx == 0 && vy == 0 && vw == tw && vh == th) {
    glDisable(GL_SCISSOR_TEST);
  } else {
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
  }
  glDepthMask(GL_TRUE);
  if (cam.clear == CameraClear::Sky) {
    glClearColor(env_.skyHorizon.r, env_.skyHorizon.g, env_.skyHorizon.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (cam.clear == CameraClear::DepthOnly) {
    glClear(GL_DEPTH_BUFFER_BIT);
  }

  // Fog always ends before the draw distance, so objects fade out rather than pop.
  float fogEnd = std::min(env_.fogEnd, farZ * 0.97f),
        fogStart = std::min(env_.fogStart, fogEnd * 0.7f);
  int taps = !shadows ? 0 : (quality_.shadowMapSize > 1024 ? 2 : 1);  // 2 taps above 1024
  const int lightCount = pickLights(cam, viewProj, farZ);
  if (lightCount > 0) {
    assignLights(opaque);
    assignLights(transparent);
  }
  float shadowRadius = std::max(quality_.shadowDistance, 5.0f) * 0.5f * 1.25f;  // the map's reach
  Vec3 toSun = (-env_.sunDirection).normalized();
  auto setUp = [&](GLuint p) {
    if (!p) return;
    glUseProgram(p);
    if (lightCount > 0) setLightUniforms(p, lightCount);
    setMat4(p, "uViewProj", viewProj);
    setMat4(p, "uLightViewProj", lightViewProj);
    glUniform1f(glGetUniformLocation(p, "uShadowTexel"), 0.75f / std::max(g.shadowSize, 1));
    glUniform1f(glGetUniformLocation(p, "uShadowNormalOffset"),
                2 * shadowRadius / std::max(g.shadowSize, 1) * 1.5f);
    setVec3(p, "uSunDir", toSun);
    setVec3(p, "uSunColor", toLinear(env_.sunColor, env_.sunIntensity));
    setVec3(p, "uAmbSky", toLinear(env_.ambientSky, env_.ambientIntensity));
    setVec3(p, "uAmbGround", toLinear(env_.ambientGround, env_.ambientIntensity));
    setVec3(p, "uCamPos", cam.position);
    setVec3(p, "uCamForward", cam.rotation.forward());
    setVec3(p, "uFogColor", toLinear(env_.fogColor));
    glUniform2f(glGetUniformLocation(p, "uFog"), fogStart,
                1.0f / std::max(fogEnd - fogStart, 1e-3f));
    glUniform1f(glGetUniformLocation(p, "uEmission"), env_.emissionStrength);
    glUniform1i(glGetUniformLocation(p, "uTex"), 0);
    glUniform1i(glGetUniformLocation(p, "uShadowMap"), 1);
  };
  // Untextured batches (most props) skip the texture fetch, the dearest part of their pixels.
  auto programs = [&](bool alpha) {
    // Things no lamp reaches are drawn without the lamps' code at all.
    Programs ps{meshProgram(taps, env_.fog, alpha, false, false),
                meshProgram(taps, env_.fog, alpha, false, true)};
    if (lightCount > 0) {
      ps.plainLit = meshProgram(taps, env_.fog, alpha, true, false);
      ps.texturedLit = meshProgram(taps, env_.fog, alpha, true, true);
    }
    setUp(ps.plain);
    setUp(ps.textured);
    setUp(ps.plainLit);
    setUp(ps.texturedLit);
    return ps;
  };
  Programs p = programs(false);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, g.shadowTex);
  glActiveTexture(GL_TEXTURE0);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // our meshes: cross(b - a, c - a) points out of the front face
  glDisable(GL_BLEND);

  // Opaque: by sorting order, then grouped by mesh and texture so each group is one instanced call.
  std::sort(opaque.begin(), opaque.end(), [](const Visible& a, const Visible& b) {
    const DrawItem &x = *a.item, &y = *b.item;
    if (x.sortingOrder != y.sortingOrder) return x.sortingOrder < y.sortingOrder;
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    if (x.material.texture.value != y.material.texture.value)
      return x.material.texture.value < y.material.texture.value;
    return a.distance < b.distance;
  });
  drawList(opaque, p, true);

  if (cam.clear == CameraClear::Sky) drawSky(proj, cam);

  // Transparent: by sorting order, then far to near.
  if (!transparent.empty()) {
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const Visible& a, const Visible& b) {
                       if (a.item->sortingOrder != b.item->sortingOrder)
                         return a.item->sortingOrder < b.item->sortingOrder;
                       return a.distance > b.distance;
                     });
    Programs pa = programs(true);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    drawList(transparent, pa, false);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  if (weather_.kind != Weather::Kind::None && weather_.density > 0) drawWeather(viewProj, cam);
  glDisable(GL_SCISSOR_TEST);
}

// ------------------------------------------------------------------------------ lamps and
// headlights Only where the sky leaves room for them (Environment::localLights: none by day), the
// lights that reach into the view, nearest first, at most kMaxLights: each costs every lit pixel a
// little.
int Renderer::pickLights(const CameraView& cam, const Mat4& viewProj, float farZ) {
  picked_.clear();
  if (env_.localLights <= 0 || lights_.empty()) return 0;
  auto planes = frustumPlanes(viewProj);
  for (const LightSource& l : lights_) {
    float d = distance(l.position, cam.position);
    if (d - l.range > farZ || !sphereVisible(planes, l.position, l.range)) continue;
    picked_.push_back({&l, d});
  }
  std::sort(picked_.begin(), picked_.end(),
            [](const PickedLight& a, const PickedLight& b) { return a.distance < b.distance; });
  if (picked_.size() > kMaxLights) picked_.resize(kMaxLights);
  stats_.lights = std::max(stats_.lights, static_cast<int>(picked_.size()));
  return static_cast<int>(picked_.size());
}

bool lightReaches(const LightSource& l, Vec3 c, Vec3 h) {
  // The box's nearest point to the light, within range?
  Vec3 d = l.position - c;
  auto out = [](float v, float e) { return std::max(std::fabs(v) - e, 0.0f); };
  Vec3 gap{out(d.x, h.x), out(d.y, h.y), out(d.z, h.z)};
  if (gap.lengthSq() >= l.range * l.range) return false;
  if (l.spotAngle <= 0 || l.spotAngle >= 180 || l.direction.lengthSq() < 1e-8f) return true;
  // A spot light: the box's bounding sphere against the cone (a narrower cone than 180 degrees).
  float half = std::clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad;
  Vec3 axis = l.direction.normalized();
  Vec3 v = c - l.position;
  float r = h.length();
  float along = dot(v, axis);
  if (along < -r) return false;  // wholly behind the lamp
  float across = std::sqrt(std::max(v.lengthSq() - along * along, 0.0f));
  return std::cos(half) * across - std::sin(half) * along <= r;
}

// Each item's own short list of the picked lights, packed into one float that the instance carries
// to its pixels: the count in the low four bits, then each light's index in four bits (20 bits at
// most, exact in a float). Bounds are the mesh's box carried into world axes.
void Renderer::assignLights(std::vector<Visible>& list) const {
  static_assert(kMaxLights <= 4, "four 4-bit indices and a count must fit a float's 24 bits");
  const Gpu& g = *gpu_;
  for (Visible& v : list) {
    const DrawItem& it = *v.item;
    v.lights = 0;
    if (it.material.unlit) continue;  // so the lit programs only ever draw lit things
    const GpuMesh& m = g.meshes[v.mesh];
    const float* M = it.model.m;
    Vec3 c = it.model.transformPoint(m.centre), e = (m.bmax - m.bmin) * 0.5f;
    Vec3 h{std::fabs(M[0]) * e.x + std::fabs(M[4]) * e.y + std::fabs(M[8]) * e.z,
           std::fabs(M[1]) * e.x + std::fabs(M[5]) * e.y + std::fabs(M[9]) * e.z,
           std::fabs(M[2]) * e.x + std::fabs(M[6]) * e.y + std::fabs(M[10]) * e.z};
    uint32_t packed = 0, count = 0;
    for (size_t i = 0; i < picked_.size(); ++i)
      if (lightReaches(*picked_[i].light, c, h))
        packed |= static_cast<uint32_t>(i) << (4 + 4 * count++);
    v.lights = static_cast<float>(packed | count);
  }
}

void Renderer::setLightUniforms(unsigned p, int count) {
  float pos[kMaxLights * 4], col[kMaxLights * 4], dir[kMaxLights * 4];
  for (int i = 0; i < count; ++i) {
    const LightSource& l = *picked_[i].light;
    Vec3 c = toLinear(l.color, l.intensity * env_.localLights);
    Vec3 d = l.direction.lengthSq() > 1e-8f ? l.direction.normalized() : Vec3{0, -1, 0};
    // The cone softens from its edge a third of the way in; an all-round light's "edge" lies where
    // no direction reaches, so every direction is fully lit.
    float cosEdge =
        l.spotAngle > 0 ? std::cos(std::clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad) : -3.0f;
    float softWidth = l.spotAngle > 0 ? (1.0f - cosEdge) * 0.35f : 1.0f;
    float* pp = pos + i * 4;
    pp[0] = l.position.x, pp[1] = l.position.y, pp[2] = l.position.z, pp[3] = 1.0f / l.range;
    float* cc = col + i * 4;
    cc[0] = c.x, cc[1] = c.y, cc[2] = c.z, cc[3] = 1.0f / std::max(softWidth, 1e-6f);
    float* dd = dir + i * 4;
    dd[0] = d.x, dd[1] = d.y, dd[2] = d.z, dd[3] = cosEdge;
  }
  glUniform4fv(glGetUniformLocation(p, "uLightPos"), count, pos);
  glUniform4fv(glGetUniformLocation(p, "uLightColor"), count, col);
  glUniform4fv(glGetUniformLocation(p, "uLightDir"), count, dir);
}

void Renderer::drawWeather(const Mat4& viewProj, const CameraView& cam) {
  Gpu& g = *gpu_;
  bool snow = weather_.kind == Weather::Kind::Snow;
  float density = std::clamp(weather_.density, 0.0f, 1.0f);
  GLuint p = g.weatherProgram;
  glUseProgram(p);
  setMat4(p, "uViewProj", viewProj);
  setVec3(p, "uCamPos", cam.position);
  glUniform1f(glGetUniformLocation(p, "uTime"), weather_.time);
  glUniform3f(glGetUniformLocation(p, "uBox"), 36, 18, 36);
  glUniform1f(glGetUniformLocation(p, "uGround"), weather_.groundHeight);
  GLint mode = glGetUniformLocation(p, "uMode"), color = glGetUniformLocation(p, "uColor");
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(g.weatherVao);
  auto draw = [&](int m, Color c, int count) {
    if (count <= 0) return;
    glUniform1i(mode, m);
    glUniform4f(color, c.r, c.g, c.b, c.a);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, count);
    ++stats_.drawCalls;
  };
  if (snow) {
    draw(1, {1, 1, 1, 0.9f}, static_cast<int>(2200 * density));
  } else {
    draw(0, {0.72f, 0.78f, 0.88f, 0.42f}, static_cast<int>(2600 * density));
    draw(2, {0.85f, 0.9f, 0.97f, 0.55f}, static_cast<int>(400 * density * weather_.splashes));
  }
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
}

namespace {

// A depth texture for a shadow map, attached to its framebuffer; false if the GL refuses it.
bool makeDepthTarget(GLuint& fbo, GLuint& tex, int size, bool compare) {
  if (!fbo) glGenFramebuffers(1, &fbo);
  if (!tex) glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  GLint filter = compare ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  if (compare) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// 64-bit FNV-style mixing over whole words: what the kept shadow map was drawn from.
struct KeyHash {
  uint64_t h = 1469598103934665603ull;
  void word(uint64_t w) { h = (h ^ w) * 1099511628211ull; }
  void floats(const float* f, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      uint32_t bits;
      std::memcpy(&bits, &f[i], 4);
      word(bits);
    }
  }
};

}  // namespace

bool Renderer::shadowPass(const CameraView& cam, Mat4& lightViewProj) {
  Gpu& g = *gpu_;
  int size = std::clamp(quality_.shadowMapSize, 256, 4096);
  if (!g.shadowFbo || g.shadowSize != size) {
    if (!makeDepthTarget(g.shadowFbo, g.shadowTex, size, true) ||
        !makeDepthTarget(g.keptFbo, g.keptTex, size, false)) {
      Log::warning("Renderer: shadow map unavailable, drawing without shadows");
      quality_.shadows = false;
      return false;
    }
    g.shadowSize = size;
    g.keptKey = 0;
  }

  // A square around the part of the level in front of the camera. The level's own casters are
  // drawn once into a kept map, so its square moves in steps of a quarter of the shadowed
  // distance (whole texels, so edges do not crawl) and reaches a quarter further on each side: the
  // part in front of the camera stays inside it between steps.
  const float radius = std::max(quality_.shadowDistance, 5.0f) * 0.5f;
  const float reach = radius * 1.25f;
  Vec3 centre = cam.position + cam.rotation.forward() * (radius * 0.8f);
  Vec3 L = env_.sunDirection.normalized();
  Quat rot = Quat::lookRotation(L, std::fabs(L.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0});
  Mat4 lview = Mat4::view({0, 0, 0}, rot);
  Vec3 cl = lview.transformPoint(centre);
  const float texel = 2 * reach / size;
  const float step = std::max(std::round(radius * 0.25f / texel), 1.0f) * texel;
  cl.x = std::round(cl.x / step) * step;
  cl.y = std::round(cl.y / step) * step;
  cl.z = std::round(cl.z / step) * step;
  Mat4 lproj = Mat4::ortho(cl.x - reach, cl.x + reach, cl.y - reach, cl.y + reach,
                           cl.z - reach - 150, cl.z + reach + 30);
  lightViewProj = lproj * lview;
  auto planes = frustumPlanes(lightViewProj);

  // What the kept map shows: the square and every still caster anywhere (a still piece that
  // appears, goes or starts moving redraws it once).
  KeyHash key;
  key.floats(lightViewProj.m, 16);
  key.word(static_cast<uint64_t>(size));
  std::vector<Visible> still, moving;
  for (const DrawItem& it : items_) {
    if (!it.castShadows || it.material.transparent || it.material.unlit ||
        it.mesh.value >= g.meshes.size())
      continue;
    if (it.still) {
      key.word(it.mesh.value);
      key.floats(it.model.m, 16);
    }
    const GpuMesh& m = g.meshes[it.mesh.value];
    Vec3 c = it.model.transformPoint(m.centre);
    if (sphereVisible(planes, c, m.radius * maxScale(it.model)))
      (it.still ? still : moving).push_back({&it, 0, m.shadowMesh ? m.shadowMesh : it.mesh.value});
  }
  auto byMesh = [](const Visible& a, const Visible& b) { return a.mesh < b.mesh; };

  auto drawCasters = [&](std::vector<Visible>& casters, bool clear) {
    glViewport(0, 0, size, size);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    if (clear) glClear(GL_DEPTH_BUFFER_BIT);
    if (casters.empty()) return;
    std::sort(casters.begin(), casters.end(), byMesh);
    stats_.shadowCasters += static_cast<int>(casters.size());
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);  // planes and thin parts cast from both sides
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    glUseProgram(g.depthProgram);
    setMat4(g.depthProgram, "uViewProj", lightViewProj);
    drawList(casters, {g.depthProgram, g.depthProgram}, true);
    glDisable(GL_POLYGON_OFFSET_FILL);
  };

  uint64_t k = key.h == 0 ? 1 : key.h;
  if (k != g.keptKey) {
    glBindFramebuffer(GL_FRAMEBUFFER, g.keptFbo);
    drawCasters(still, true);
    g.keptKey = k;
  }
  // This frame's map: the kept one, then what moves on top.
  if (g.copyImage) {
    glCopyImageSubData(g.keptTex, GL_TEXTURE_2D, 0, 0, 0, 0, g.shadowTex, GL_TEXTURE_2D, 0, 0, 0, 0,
                       size, size, 1);
  } else {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.keptFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.shadowFbo);
    glBlitFramebuffer(0, 0, size, size, 0, 0, size, size, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
  drawCasters(moving, false);
  return true;
}

void Renderer::drawList(std::vector<Visible>& list, Programs progs, bool opaque) {
  if (list.empty()) return;
  Gpu& g = *gpu_;
  struct Batch {
    uint32_t mesh, texture;
    size_t first, count;
    int order;
    float size;
    bool lit;
  };
  std::vector<Batch> batches;
  g.staging.resize(list.size());
  bool depthOnly = progs.textured == g.depthProgram;
  for (size_t i = 0; i < list.size(); ++i) {
    const DrawItem& it = *list[i].item;
    uint32_t mesh = list[i].mesh;
    fillInstance(g.staging[i], it);
    g.staging[i].params[3] = list[i].lights;
    uint32_t tex = depthOnly ? 0 : it.material.texture.value;
    bool lit = list[i].lights != 0;
    if (batches.empty() || batches.back().mesh != mesh || batches.back().texture != tex ||
        batches.back().order != it.sortingOrder || batches.back().lit != lit)
      batches.push_back({mesh, tex, i, 0, it.sortingOrder, 0, lit});
    Batch& b = batches.back();
    ++b.count;
    b.size = std::max(b.size, g.meshes[mesh].radius * maxScale(it.model));
  }
  // Within a sorting order, opaque batches go small to large: the ground and other big pieces come
  // last, so the depth test rejects their hidden pixels before shading them. Transparent lists keep
  // their far-to-near order.
  if (opaque)
    std::stable_sort(batches.begin(), batches.end(), [](const Batch& a, const Batch& b) {
      return a.order != b.order ? a.order < b.order : a.size < b.size;
    });
  // Orphan and refill: the driver keeps the old storage alive for draws already queued.
  glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
  glBufferData(GL_ARRAY_BUFFER, list.size() * sizeof(Instance), g.staging.data(), GL_STREAM_DRAW);
  GLuint current = 0;
  for (const Batch& b : batches) {
    const GpuMesh& m = g.meshes[b.mesh];
    GLuint tex = b.texture && b.texture < g.textures.size() ? g.textures[b.texture].id : 0;
    GLuint prog = tex ? (b.lit && progs.texturedLit ? progs.texturedLit : progs.textured)
                      : (b.lit && progs.plainLit ? progs.plainLit : progs.plain);
    if (!prog) continue;  // its program did not compile (logged)
    if (prog != current) glUseProgram(current = prog);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
    const GLsizei st = sizeof(Instance);
    size_t base = b.first * sizeof(Instance);
    for (int k = 0; k < 4; ++k)
      glVertexAttribPointer(5 + k, 4, GL_FLOAT, GL_FALSE, st,
                            reinterpret_cast<void*>(base + offsetof(Instance, model) + k * 16));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, st,
                          reinterpret_cast<void*>(base + offsetof(Instance, color)));
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, st,
                          reinterpret_cast<void*>(base + offsetof(Instance, uv)));
    glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, st,
                          reinterpret_cast<void*>(base + offsetof(Instance, params)));
    if (!depthOnly && tex) glBindTexture(GL_TEXTURE_2D, tex);
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(b.count));
    ++stats_.drawCalls;
    stats_.instances += static_cast<int>(b.count);
    stats_.triangles += m.indexCount / 3 * static_cast<int>(b.count);
  }
  glBindVertexArray(0);
}

void Renderer::buildSkyGeometry() {
  Gpu& g = *gpu_;
  // Dome rings from straight down to straight up, denser near the horizon where the gradient bends.
  std::vector<float> v;
  std::vector<uint32_t> idx;
  const int segs = 32;
  const float rings[] = {-90, -40, -15, -5, 0, 3, 8, 15, 25, 40, 60, 90};
  const int ringCount = static_cast<int>(std::size(rings));
  for (int r = 0; r < ringCount; ++r)
    for (int s = 0; s <= segs; ++s) {
      float el = rings[r] * kDeg2Rad, az = 2 * kPi * s / segs;
      v.insert(v.end(), {std::cos(el) * std::cos(az), std::sin(el), std::cos(el) * std::sin(az)});
    }
  for (int r = 0; r + 1 < ringCount; ++r)
    for (int s = 0; s < segs; ++s) {
      uint32_t a = r * (segs + 1) + s, b = a + segs + 1;
      idx.insert(idx.end(), {a, a + 1, b, a + 1, b + 1, b});
    }
  g.skyIndexCount = static_cast<GLsizei>(idx.size());
  // Sun disc corners.
  g.skySunFirst = static_cast<GLsizei>(v.size() / 3);
  v.insert(v.end(), {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, -1, 0, 1, 1, 0, -1, 1, 0});
  // Stars: a fixed scatter over the upper half.
  g.skyStarsFirst = static_cast<GLsizei>(v.size() / 3);
  uint32_t seed = 7;
  auto rnd = [&] {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / float(1 << 24);
  };
  for (int i = 0; i < 700; ++i) {
    float y = rnd(), az = rnd() * 2 * kPi, rr = std::sqrt(std::max(0.0f, 1 - y * y));
    v.insert(v.end(), {rr * std::cos(az), y, rr * std::sin(az)});
  }
  g.skyStarsCount = 700;
  glGenVertexArrays(1, &g.skyVao);
  glGenBuffers(1, &g.skyVbo);
  glGenBuffers(1, &g.skyEbo);
  glBindVertexArray(g.skyVao);
  glBindBuffer(GL_ARRAY_BUFFER, g.skyVbo);
  glBufferData(GL_ARRAY_BUFFER, v.size() * 4, v.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.skyEbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, idx.size() * 4, idx.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
  glBindVertexArray(0);
}

void Renderer::drawSky(const Mat4& proj, const CameraView& cam) {
  Gpu& g = *gpu_;
  GLuint p = g.skyProgram;
  glUseProgram(p);
  setMat4(p, "uViewProj", proj * Mat4::view({0, 0, 0}, cam.rotation));
  auto rgb = [](Color c) { return Vec3{c.r, c.g, c.b}; };
  setVec3(p, "uTop", rgb(env_.skyTop));
  setVec3(p, "uHorizon", rgb(env_.skyHorizon));
  setVec3(p, "uGround", rgb(env_.skyGround));
  setVec3(p, "uSunDir", (-env_.sunDirection).normalized());
  setVec3(p, "uSunColor", rgb(env_.sunColor) * std::min(env_.sunIntensity * 1.6f, 1.6f));
  glUniform1f(glGetUniformLocation(p, "uSunDisc"), env_.sunDisc);
  glUniform1f(glGetUniformLocation(p, "uStars"), env_.stars);
  GLint mode = glGetUniformLocation(p, "uMode");
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(g.skyVao);
  glUniform1i(mode, 0);
  glDrawElements(GL_TRIANGLES, g.skyIndexCount, GL_UNSIGNED_INT, nullptr);
  ++stats_.drawCalls;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  if (env_.stars > 0) {
    glEnable(GL_PROGRAM_POINT_SIZE);
    glUniform1i(mode, 2);
    glDrawArrays(GL_POINTS, g.skyStarsFirst, g.skyStarsCount);
    glDisable(GL_PROGRAM_POINT_SIZE);
    ++stats_.drawCalls;
  }
  if (env_.sunDisc > 0 && env_.sunDirection.y < 0) {
    glUniform1i(mode, 1);
    glDrawArrays(GL_TRIANGLES, g.skySunFirst, 6);
    ++stats_.drawCalls;
  }
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

void Renderer::drawCanvas() {
  Gpu& g = *gpu_;
  stats_.quads2D = static_cast<int>(canvas_.quadCount());
  if (canvas_.indices().empty()) return;
  UiAtlas& atlas = UiAtlas::shared();
  glActiveTexture(GL_TEXTURE0);
  if (g.glyphHeight != atlas.height()) {
    glDeleteTextures(1, &g.glyphTex);
    g.glyphTex = makeAtlasPage(true, g.glyphHeight = atlas.height());
  }
  // Each piece is whole blocks of the smallest level's texels: its part of the two smaller
  // levels comes from its own texels. Rebuilding the whole chain of a 2048 texture would cost a
  // software rasteriser several milliseconds each time a glyph is added.
  GLuint bound = 0;
  for (const UiAtlas::Piece& piece : atlas.takePieces()) {
    GLuint page = piece.glyphs ? g.glyphTex : g.atlasTex;
    if (page != bound) glBindTexture(GL_TEXTURE_2D, bound = page);
    sendAtlasPiece(piece);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, frameW_, frameH_);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  if (!g.canvasUniformsSet) {
    for (GLuint p : g.canvasPrograms) {
      glUseProgram(p);
      glUniform1i(glGetUniformLocation(p, "uAtlas"), 0);
    }
    g.canvasUniformsSet = true;
  }
  for (GLuint p : g.canvasPrograms) {
    glUseProgram(p);
    glUniform2f(glGetUniformLocation(p, "uScreen"), static_cast<float>(canvas_.pixelWidth()),
                static_cast<float>(canvas_.pixelHeight()));
  }
  glBindVertexArray(g.canvasVao);
  glBindBuffer(GL_ARRAY_BUFFER, g.canvasVbo);
  glBufferData(GL_ARRAY_BUFFER, canvas_.vertices().size() * sizeof(Vertex2D),
               canvas_.vertices().data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.canvasEbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, canvas_.indices().size() * 4, canvas_.indices().data(),
               GL_STREAM_DRAW);
  float kx = static_cast<float>(frameW_) / canvas_.pixelWidth(),
        ky = static_cast<float>(frameH_) / canvas_.pixelHeight();
  int program = -1, sampler = -1;
  for (const Canvas2D::Batch& b : canvas_.batches()) {
    if (b.indexCount == 0) continue;
    using Fill = Canvas2D::Fill;
    int p = b.fill == Fill::Flat ? 0 : b.fill == Fill::Shaped ? 2 : 1;
    int s = b.fill == Fill::Nearest ? 0 : b.fill == Fill::Linear ? 1 : 2;
    if (p != program) glUseProgram(g.canvasPrograms[program = p]);
    if (p != 0 && s != sampler) glBindSampler(0, g.canvasSamplers[sampler = s]);
    if (GLuint page = b.glyphs ? g.glyphTex : g.atlasTex; p != 0 && page != bound)
      glBindTexture(GL_TEXTURE_2D, bound = page);
    if (b.clipped) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(static_cast<GLint>(b.clipX * kx), static_cast<GLint>(b.clipY * ky),
                static_cast<GLsizei>(b.clipW * kx), static_cast<GLsizei>(b.clipH * ky));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(b.firstIndex) * 4));
    ++stats_.drawCalls;
  }
  glBindSampler(0, 0);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

// ---------------------------------------------------------------------------------------- readback

Pixmap Renderer::readPixels() const {
  if (!ready_ || frameW_ <= 0 || frameH_ <= 0) return {};
  Pixmap img(frameW_, frameH_);
  GLint doubleBuffered = 0;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glGetIntegerv(GL_DOUBLEBUFFER, &doubleBuffered);
  glReadBuffer(doubleBuffered ? GL_BACK : GL_FRONT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<uint8_t> raw(static_cast<size_t>(frameW_) * frameH_ * 4);
  glReadPixels(0, 0, frameW_, frameH_, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  // GL rows start at the bottom; images start at the top. Screenshots are opaque.
  for (int y = 0; y < frameH_; ++y) {
    const uint8_t* src = &raw[static_cast<size_t>(frameH_ - 1 - y) * frameW_ * 4];
    std::copy(src, src + frameW_ * 4, img.at(0, y));
    for (int x = 0; x < frameW_; ++x) img.at(x, y)[3] = 255;
  }
  return img;
}

bool Renderer::saveScreenshot(const std::string& path) const {
  Pixmap img = readPixels();
  if (img.empty()) {
    Log::error("Screenshot: no frame to save to " + path);
    return false;
  }
  return savePng(path, img);
}

}  // namespace pf
