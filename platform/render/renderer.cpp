// The renderer: set-up and the GPU's resources, the frame (what is drawn, in which pass, in
// order: see endFrame) and reading the frame back. The passes live beside it: render_shadow.cpp,
// render_scene.cpp (meshes, lamps, weather, sky), render_present.cpp (the scaled scene into the
// window), render_canvas.cpp; the skies and quality levels in quality.cpp.
#include <type_traits>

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
#include "platform/render/renderer_parts.h"
#include "platform/render/shaders.h"

namespace pf {

namespace {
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
  bool compiled = meshProgram(0, true, false, false, false, true) != 0;
  g.skyProgram = program(shaders::kSkyVertex, shaders::kSkyFragment, "sky");
  for (int shaped = 0; shaped < 2; ++shaped) {
    std::string fs = std::string("#version 330 core\n#define SHAPED ") + char('0' + shaped) + "\n" +
                     shaders::kCanvasFragment;
    g.canvasPrograms[1 + shaped] = program(shaders::kCanvasVertex, fs.c_str(), "canvas");
    compiled = compiled && g.canvasPrograms[1 + shaped];
  }
  g.canvasPrograms[0] = program(shaders::kCanvasVertex, shaders::kCanvasFlatFragment, "canvas");
  compiled = compiled && g.canvasPrograms[0];
  if (!compiled || !g.skyProgram) {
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
    // Every mesh variant, whatever the dimensions of the table.
    const GLuint* first = &g.meshPrograms[0][0][0][0][0][0][0];
    for (size_t i = 0; i < sizeof g.meshPrograms / sizeof *first; ++i)
      if (first[i]) glDeleteProgram(first[i]);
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
    if (g.lampTex) glDeleteTextures(1, &g.lampTex);
    if (g.keptFbo) glDeleteFramebuffers(1, &g.keptFbo);
    if (g.keptTex) glDeleteTextures(1, &g.keptTex);
    if (g.sceneFbo) glDeleteFramebuffers(1, &g.sceneFbo);
    if (g.sceneColor) glDeleteRenderbuffers(1, &g.sceneColor);
    if (g.sceneDepth) glDeleteRenderbuffers(1, &g.sceneDepth);
  }
  gpu_.reset();
  ready_ = false;
}

GLuint Renderer::meshProgram(int taps, bool fog, bool alpha, bool lights, bool baked,
                             int textured, bool tint) {
  Gpu& g = *gpu_;
  GLuint& p = g.meshPrograms[taps][fog][alpha][lights][baked][textured][tint];
  bool& failed = g.meshProgramFailed[taps][fog][alpha][lights][baked][textured][tint];
  if (p || failed) return p;
  std::string defs = std::string("#version 330 core\n#define SHADOW_TAPS ") + "012"[taps] +
                     "\n#define FOG " + char('0' + fog) + "\n#define ALPHA " + char('0' + alpha) +
                     "\n#define LIGHTS " + char('0' + lights) + "\n#define BAKED " +
                     char('0' + baked) + "\n#define TEXTURED " + char('0' + (textured == 1)) +
                     "\n#define FAR " + char('0' + (textured == 2)) + "\n#define TINT " +
                     char('0' + tint) + "\n#define MAX_LIGHTS " +
                     std::to_string(kMaxLights) + "\n";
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
    f.value(weather_.centred), f.value(weather_.centre);
    for (const LightSource& l : lights_) {
      f.value(l.position), f.value(l.color), f.value(l.intensity), f.value(l.range);
      f.value(l.direction), f.value(l.spotAngle), f.value(l.still);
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
    Color tint = canvas_.sceneTint().value_or(Color{0, 0, 0, 0});
    f.value(tint);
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
  // A dimming colour the canvas leaves to the scene: what each scene pixel keeps of itself, and
  // what it takes of the colour (alpha keeps 1: none).
  tint_ = {0, 0, 0, 1};
  if (const auto& t = canvas_.sceneTint(); t && !canvas_.coversFrame()) {
    float a = std::clamp(t->a, 0.0f, 1.0f);
    tint_ = {t->r * a, t->g * a, t->b * a, 1 - a};
  }
  Gpu& g = *gpu_;
  g.instanceUsed = 0;
  g.staging.clear();

  // 1. The scene's target: the window, or a smaller buffer at the quality's resolution scale.
  const SceneTarget target = beginScene();

  // 2. The scene pass: each camera draws its shadow map, meshes, lamps, weather and sky into the
  // target, lowest depth first (equal depths keep the order they were added in). Under a canvas
  // that covers the whole frame nothing of the scene would show.
  std::vector<const CameraView*> cams;
  for (const CameraView& c : cameras_) cams.push_back(&c);
  std::stable_sort(cams.begin(), cams.end(), [](auto* a, auto* b) { return a->depth < b->depth; });
  if (!canvas_.coversFrame()) {
    for (const CameraView* cam : cams) drawCamera(*cam, target.fbo, target.w, target.h);
    stats_.cameras = static_cast<int>(cams.size());
  }

  // 3. Present: a scene drawn smaller is scaled up into the window.
  presentScene(target);
  sceneTimer.stop();

  // 4. The canvas pass, over everything, at the window's full size.
  PassTimer canvasTimer(stats_.canvasMs, exactPasses_);
  drawCanvas();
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
