#include "platform/render/render_system.h"

#include <SDL.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/misc/log.h"
#include "platform/render/components.h"

namespace pf {

// --------------------------------------------------------------------------------- quality levels

namespace {
struct QualityState {
  std::vector<QualityLevel> levels = defaultQualityLevels();
  int index = QualitySettings::kDefaultLevel;
  int resolution = 100;
};
QualityState& quality() {
  static QualityState q;
  return q;
}
}  // namespace

const std::vector<QualityLevel>& QualitySettings::levels() { return quality().levels; }

void QualitySettings::setLevels(std::vector<QualityLevel> levels) {
  if (levels.empty()) {
    Log::warning("Quality: an empty list of levels was ignored");
    return;
  }
  quality().levels = std::move(levels);
  setLevel(quality().index);
}

int QualitySettings::level() { return quality().index; }

void QualitySettings::setLevel(int index) {
  int last = static_cast<int>(quality().levels.size()) - 1;
  quality().index = std::clamp(index, 0, last);
}

const QualityLevel& QualitySettings::current() { return quality().levels[quality().index]; }

int QualitySettings::resolution() { return quality().resolution; }

void QualitySettings::setResolution(int mode) {
  quality().resolution = DynamicResolution::normalised(mode);
}

// ---------------------------------------------------------------------------------- render system

RenderSystem::RenderSystem() = default;

RenderSystem* installRenderSystem(Engine& e) {
  auto sys = std::make_unique<RenderSystem>();
  if (!sys->renderer().init()) {
    Log::error("Renderer: no usable OpenGL context; the game runs without drawing");
    return nullptr;
  }
  return e.addSystem(std::move(sys));
}

float RenderSystem::sceneScale() const {
  return resolution_.scale(QualitySettings::resolution(),
                           QualitySettings::current().resolutionScale);
}

void RenderSystem::frameWork(double now, double busy, double budget) {
  resolution_.frameDrawn(QualitySettings::resolution(), QualitySettings::current().resolutionScale,
                         now, busy, budget);
}

void RenderSystem::afterLateFrame(Engine& e) {
  if (e.headless || !ready() || !drawing_) return;
  if (e.input().keyDown(Key::F3)) profilerShown_ = !profilerShown_;
  int w = e.input().windowWidth(), h = e.input().windowHeight();
  if (e.input().drawableWidth() > 0 && e.input().drawableHeight() > 0) {
    w = e.input().drawableWidth();
    h = e.input().drawableHeight();
  } else if (SDL_Window* win = SDL_GL_GetCurrentWindow()) {
    SDL_GL_GetDrawableSize(win, &w, &h);
  }
  frameW_ = std::max(w, 1);
  frameH_ = std::max(h, 1);
  renderer_.beginFrame(frameW_, frameH_);
  frameBegun_ = true;
}

void RenderSystem::sceneLoaded(Engine&, Scene& s) {
  quietFrames_ = 0;
  // The sky belongs to the scene: the new scene's authored settings, or the day sky.
  RenderSettings* settings = nullptr;
  for (auto& root : s.roots())
    if ((settings = root->getInChildren<RenderSettings>())) break;
  if (settings)
    settings->onCreate();
  else
    RenderSettings::resetSky();
}

TextureId RenderSystem::textureFor(const std::string& name) {
  if (name.empty()) return {};
  auto it = textures_.find(name);
  if (it != textures_.end()) return it->second;
  TextureId id;
  if (std::optional<TextureKind> k = textureKindByName(name))
    id = renderer_.texture(*k);
  else
    Log::warning("Renderer: no texture named '" + name + "'; drawing untextured");
  textures_[name] = id;
  return id;
}

// A soft dark ellipse: black, with alpha falling off from the middle.
TextureId RenderSystem::contactShadow() {
  if (contactShadow_) return contactShadow_;
  const int n = 64;
  Pixmap img(n, n, {0, 0, 0, 0});
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float u = (x + 0.5f) / n * 2 - 1, v = (y + 0.5f) / n * 2 - 1;
      float d = std::sqrt(u * u + v * v);
      float a = clamp01((1 - d) * 1.6f);
      img.set(x, y, {0, 0, 0, a * a});
    }
  contactShadow_ = renderer_.createTexture(img, false, true);
  return contactShadow_;
}

namespace {

constexpr uint32_t kStillFrames = 30;

Material toMaterial(const Look& l, TextureId tex) {
  Material m;
  m.color = l.color;
  m.texture = tex;
  Vec2 tiling = l.tiling;
  if (tiling.x <= 0 || tiling.y <= 0) {
    std::optional<TextureKind> k = textureKindByName(l.texture);
    Vec2 natural = k ? naturalTiling(*k) : Vec2{1, 1};
    if (tiling.x <= 0) tiling.x = natural.x;
    if (tiling.y <= 0) tiling.y = natural.y;
  }
  m.tiling = tiling;
  m.offset = l.offset;
  m.worldMapped = l.worldMapped;
  m.transparent = l.transparent || l.color.a < 0.999f;
  m.unlit = l.unlit;
  m.emission = l.emission;
  return m;
}

}  // namespace

void RenderSystem::submitRenderers() {
  const bool contact = !QualitySettings::current().shadows;
  for (MeshRenderer* r : MeshRenderer::active()) {
    if (!r->isActiveAndEnabled()) continue;
    // What the renderer drew last frame is reused while its mesh fields, look and transform are
    // the same: a level of still props costs a few comparisons each instead of a mesh and texture
    // look-up and a world matrix.
    MeshRenderer::DrawnPose& pose = r->drawnPose;
    if (pose.drawnBy != &renderer_ || pose.mesh == 0 || pose.meshName != r->mesh ||
        !(pose.size == r->size) || pose.segments != r->segments || pose.wheels != r->wheels) {
      if (!meshKindByName(r->mesh) && !warned_[r->mesh]) {
        warned_[r->mesh] = true;
        Log::warning("Renderer: " + r->object().path() + " asks for an unknown mesh '" + r->mesh +
                     "'; drawing a box");
      }
      MeshDesc d = r->desc();
      pose.meshName = r->mesh, pose.size = r->size, pose.segments = r->segments;
      pose.wheels = r->wheels, pose.kind = d.kind;
      pose.mesh = renderer_.mesh(d).value;
      pose.drawnBy = &renderer_;
      pose.look = Look{};
      pose.look.color.a = -1;  // matches no look: the material is worked out below
    }
    if (!pose.mesh) continue;  // no GL mesh (the renderer is not ready)
    Look look = r->look();
    if (!(look == pose.look)) {
      pose.material = toMaterial(look, textureFor(look.texture));
      pose.look = std::move(look);
    }
    DrawItem it;
    it.mesh = MeshId{pose.mesh};
    it.material = pose.material;
    // A renderer that held its pose for half a second counts as level geometry; one that moves
    // again counts as moving at once (and its old shadow leaves the kept map).
    uint64_t version = r->transform().version();
    if (version == pose.transformVersion) {
      it.model = pose.model;
      pose.stillFrames += pose.stillFrames < kStillFrames;
    } else {
      it.model = r->transform().worldMatrix();
      if (pose.transformVersion != 0 &&
          std::memcmp(pose.model.m, it.model.m, sizeof it.model.m) == 0) {
        pose.stillFrames += pose.stillFrames < kStillFrames;
      } else {
        pose.model = it.model;
        pose.stillFrames = 0;
      }
      pose.transformVersion = version;
    }
    it.still = pose.stillFrames >= kStillFrames;
    it.sortingOrder = r->sortingOrder;
    it.castShadows = r->castShadows && !it.material.transparent;
    renderer_.submit(it);
    if (isVehicleKind(pose.kind) && it.castShadows && contact) {
      Vec3 n = naturalSize(pose.kind);
      submitContactShadow(
          it.model, {pose.size.x > 0 ? pose.size.x : n.x, 0, pose.size.z > 0 ? pose.size.z : n.z});
    }
  }
}

bool Light::Pose::seen(uint64_t v, Vec3 at, Vec3 towards) {
  if (version == 0) {
    version = v, position = at, direction = towards;
  } else if (v != version) {
    version = v;
    if (!(at == position) || !(towards == direction)) moved = true;
  }
  frames += frames < kStillFrames;
  return !moved && frames >= kStillFrames;
}

LightSource RenderSystem::stillness(Light& l) {
  LightSource s = l.source();
  s.still = l.pose.seen(l.transform().version(), s.position, s.direction);
  return s;
}

// Cameras draw from the lowest depth up (equal depths in the order added), and one that clears the
// whole window to the sky hides everything drawn before it: those are not drawn at all (a menu's
// backdrop camera over the showroom's would otherwise draw the whole scene twice).
void RenderSystem::addVisibleCameras() {
  std::vector<CameraView> views;
  for (Camera* c : Camera::active())
    if (c->isActiveAndEnabled()) views.push_back(c->view());
  std::stable_sort(views.begin(), views.end(),
                   [](const CameraView& a, const CameraView& b) { return a.depth < b.depth; });
  size_t first = 0;
  for (size_t i = 0; i < views.size(); ++i)
    if (coversWindow(views[i])) first = i;
  for (size_t i = first; i < views.size(); ++i) renderer_.addCamera(views[i]);
}

bool coversWindow(const CameraView& v) {
  const Rect& r = v.viewport;
  return v.clear == CameraClear::Sky && r.x <= 0 && r.y <= 0 && r.x + r.w >= 1 && r.y + r.h >= 1;
}

void RenderSystem::submitContactShadow(const Mat4& model, Vec3 footprint) {
  DrawItem shade;
  shade.mesh = renderer_.mesh({MeshKind::Plane, {1, 0, 1}});
  shade.material.color = {1, 1, 1, 0.75f};
  shade.material.texture = contactShadow();
  shade.material.transparent = true;
  shade.material.unlit = true;
  shade.model = model * Mat4::trs({0, 0.03f, 0}, {}, {footprint.x * 1.25f, 1, footprint.z * 1.12f});
  shade.castShadows = false;
  shade.sortingOrder = -1;  // under other transparent things
  renderer_.submit(shade);
}

void RenderSystem::submitVehicles(float dt) {
  bool contact = !QualitySettings::current().shadows;
  for (VehicleModel* v : VehicleModel::active()) {
    if (!v->isActiveAndEnabled()) continue;
    v->update(dt);
    Mat4 world = v->transform().worldMatrix();
    bool seeThrough = v->opacity < 1;
    bool shadows = v->castShadows && !seeThrough;
    DrawItem body;
    body.mesh = renderer_.mesh({v->bodyKind(), v->size});
    body.material.color = v->paint();
    if (std::string livery = v->liveryTexture(); !livery.empty()) {
      body.material.texture = textureFor(livery);
      std::optional<TextureKind> k = textureKindByName(livery);
      body.material.tiling = k ? naturalTiling(*k) : Vec2{1, 1};
    }
    if (seeThrough) {
      body.material.transparent = true;
      body.material.color.a *= std::max(v->opacity, 0.0f);
    }
    body.model = world;
    body.castShadows = shadows;
    renderer_.submit(body);
    if (contact && shadows) {
      Vec3 n = naturalSize(v->bodyKind());
      submitContactShadow(world,
                          {v->size.x > 0 ? v->size.x : n.x, 0, v->size.z > 0 ? v->size.z : n.z});
    }
    for (const VehicleModel::Wheel& w : v->wheelLayout()) {
      DrawItem wheel;
      wheel.mesh = renderer_.mesh({MeshKind::Wheel, {w.width, w.radius * 2, w.radius * 2}});
      wheel.material.color = {0.8f, 0.81f, 0.83f};
      if (seeThrough) {
        wheel.material.transparent = true;
        wheel.material.color.a = std::max(v->opacity, 0.0f);
      }
      // Steer about the upright, then roll about the axle; left wheels are the right ones mirrored
      // by a half turn, so the rim faces outwards on both sides.
      Quat steer = Quat::euler(0, w.front ? v->steer() : 0.0f, 0);
      Quat roll = Quat::euler(w.left ? -v->spin() : v->spin(), w.left ? 180.0f : 0.0f, 0);
      wheel.model = world * Mat4::trs(w.position, steer * roll, {1, 1, 1});
      wheel.castShadows = shadows;
      renderer_.submit(wheel);
    }
  }
}

void RenderSystem::render(Engine& e) {
  if (e.headless || !ready() || !frameBegun_) return;
  frameBegun_ = false;
  FrameProfiler& prof = e.profiler();
  {
    // Walking the scene's renderers and cameras is part of drawing the scene.
    FrameProfiler::Scope timed(prof, FrameStage::Scene);
    QualityLevel q = QualitySettings::current();
    q.resolutionScale = sceneScale();
    renderer_.setQuality(q);
    // The first active rain or snow falls and brings its haze; with none the sky is clear again.
    Environment env = RenderSettings::environment();
    Weather weather;
    for (WeatherParticles* w : WeatherParticles::active())
      if (w->isActiveAndEnabled() && w->weatherKind() != Weather::Kind::None) {
        weather = {w->weatherKind(), w->density,      static_cast<float>(e.time()), w->splashes,
                   w->groundHeight,  w->aroundObject, w->transform().position()};
        env = w->hazed(env);
        break;
      }
    renderer_.setEnvironment(env);
    renderer_.setWeather(weather);
    submitRenderers();
    submitVehicles(e.frameTime());
    for (Light* l : Light::active())
      if (l->isActiveAndEnabled()) renderer_.addLight(stillness(*l));
    addVisibleCameras();
  }
  {
    FrameProfiler::Scope timed(prof, FrameStage::Canvas);
    for (auto& draw : overlays) draw(renderer_.canvas());
    if (profilerShown_) drawProfiler(e, renderer_.canvas());
  }
  renderer_.setExactPassTiming(prof.exactPasses() || profilerShown_);
  renderer_.endFrame();
  const FrameStats& st = renderer_.stats();
  prof.add(FrameStage::Shadow, st.shadowMs);
  prof.add(FrameStage::Scene, st.sceneMs);
  prof.add(FrameStage::Canvas, st.canvasMs);
  prof.setDrawCalls(st.drawCalls);
  // A level's first frames make its meshes and shader variants, and the working memory of that
  // (generated vertices, the shader compiler's) is freed in holes all through the heap, which
  // the allocator keeps unless asked: once things have been quiet for a second, hand the whole
  // free pages back (about 8 MB on level 1).
  if (renderer_.resourcesMade() != resourcesSeen_) {
    resourcesSeen_ = renderer_.resourcesMade();
    quietFrames_ = 0;
  } else if (quietFrames_ < 60 && ++quietFrames_ == 60) {
    malloc_trim(0);
  }
}

// Top left, over everything: the frame time and each stage's share, averaged over the last half
// second and refreshed as often, so the figures stand still long enough to read (and a frame that
// shows nothing new is still not drawn again).
void RenderSystem::drawProfiler(Engine& e, Canvas2D& c) {
  if (profilerLines_.empty() || e.realTime() >= profilerRefreshAt_) {
    profilerRefreshAt_ = e.realTime() + 0.5;
    std::vector<FrameSample> frames = e.profiler().recent(30);
    FrameSummary s = FrameProfiler::summarize(frames);
    char buf[128];
    profilerLines_.clear();
    std::snprintf(buf, sizeof buf, "frame %.1f ms (p99 %.1f)  %.0f fps", s.medianMs, s.p99Ms,
                  s.meanMs > 0 ? 1000 / s.meanMs : 0.0);
    profilerLines_.push_back(buf);
    std::snprintf(buf, sizeof buf, "draw calls %.0f  %s", s.meanDrawCalls,
                  QualitySettings::current().name.c_str());
    profilerLines_.push_back(buf);
    for (size_t i = 0; i < kFrameStageCount; ++i) {
      std::snprintf(buf, sizeof buf, "%s\t%.2f ms", frameStageName(static_cast<FrameStage>(i)),
                    s.stageMeanMs[i]);
      profilerLines_.push_back(buf);
    }
  }
  // Sized in window pixels, not canvas units: readable in a small window too.
  const float k = 1 / std::max(c.scale(), 0.01f);
  const float line = 17 * k, pad = 6 * k, width = 220 * k, margin = 6 * k;
  float height = pad * 2 + line * static_cast<float>(profilerLines_.size());
  float top = c.canvasSize().y - margin;
  c.drawRect({margin, top - height, width, height}, {0, 0, 0, 0.6f});
  TextStyle style;
  style.size = 14 * k;
  style.color = {1, 1, 1, 1};
  for (size_t i = 0; i < profilerLines_.size(); ++i) {
    // A stage line is "name<tab>figure": the figures line up on the right.
    Rect box{margin + pad, top - pad - line * static_cast<float>(i + 1), width - 2 * pad, line};
    const std::string& text = profilerLines_[i];
    size_t tab = text.find('\t');
    style.align = HAlign::Left;
    c.drawText(std::string_view(text).substr(0, tab), box, style);
    if (tab == std::string::npos) continue;
    style.align = HAlign::Right;
    c.drawText(std::string_view(text).substr(tab + 1), box, style);
  }
}

}  // namespace pf
