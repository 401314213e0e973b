#include "platform/render/render_system.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/misc/log.h"
#include "platform/render/components.h"

namespace pf {

// --------------------------------------------------------------------------------- quality levels

namespace {
struct QualityState {
  std::vector<QualityLevel> levels = defaultQualityLevels();
  int index = QualitySettings::kDefaultLevel;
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

void RenderSystem::afterLateFrame(Engine& e) {
  if (e.headless || !ready()) return;
  int w = e.input().windowWidth(), h = e.input().windowHeight();
  if (SDL_Window* win = SDL_GL_GetCurrentWindow()) SDL_GL_GetDrawableSize(win, &w, &h);
  frameW_ = std::max(w, 1);
  frameH_ = std::max(h, 1);
  renderer_.beginFrame(frameW_, frameH_);
  frameBegun_ = true;
}

void RenderSystem::sceneLoaded(Engine&, Scene& s) {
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
  for (MeshRenderer* r : MeshRenderer::active()) {
    if (!r->isActiveAndEnabled()) continue;
    if (!meshKindByName(r->mesh) && !warned_[r->mesh]) {
      warned_[r->mesh] = true;
      Log::warning("Renderer: " + r->object().path() + " asks for an unknown mesh '" + r->mesh +
                   "'; drawing a box");
    }
    Look look = r->look();
    DrawItem it;
    it.mesh = renderer_.mesh(r->desc());
    it.material = toMaterial(look, textureFor(look.texture));
    it.model = r->transform().worldMatrix();
    it.sortingOrder = r->sortingOrder;
    it.castShadows = r->castShadows && !it.material.transparent;
    renderer_.submit(it);
    MeshDesc d = r->desc();
    if (isVehicleKind(d.kind) && it.castShadows && !QualitySettings::current().shadows) {
      Vec3 n = naturalSize(d.kind);
      submitContactShadow(it.model,
                          {d.size.x > 0 ? d.size.x : n.x, 0, d.size.z > 0 ? d.size.z : n.z});
    }
  }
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
    DrawItem body;
    body.mesh = renderer_.mesh({v->bodyKind(), v->size});
    body.material.color = v->paint();
    body.model = world;
    body.castShadows = v->castShadows;
    renderer_.submit(body);
    if (contact && v->castShadows) {
      Vec3 n = naturalSize(v->bodyKind());
      submitContactShadow(world,
                          {v->size.x > 0 ? v->size.x : n.x, 0, v->size.z > 0 ? v->size.z : n.z});
    }
    for (const VehicleModel::Wheel& w : v->wheelLayout()) {
      DrawItem wheel;
      wheel.mesh = renderer_.mesh({MeshKind::Wheel, {w.width, w.radius * 2, w.radius * 2}});
      wheel.material.color = {0.8f, 0.81f, 0.83f};
      // Steer about the upright, then roll about the axle; left wheels are the right ones mirrored
      // by a half turn, so the rim faces outwards on both sides.
      Quat steer = Quat::euler(0, w.front ? v->steer() : 0.0f, 0);
      Quat roll = Quat::euler(w.left ? -v->spin() : v->spin(), w.left ? 180.0f : 0.0f, 0);
      wheel.model = world * Mat4::trs(w.position, steer * roll, {1, 1, 1});
      wheel.castShadows = v->castShadows;
      renderer_.submit(wheel);
    }
  }
}

void RenderSystem::render(Engine& e) {
  if (e.headless || !ready() || !frameBegun_) return;
  frameBegun_ = false;
  renderer_.setQuality(QualitySettings::current());
  renderer_.setEnvironment(RenderSettings::environment());
  submitRenderers();
  submitVehicles(e.frameTime());
  for (WeatherParticles* w : WeatherParticles::active())
    if (w->isActiveAndEnabled() && w->weatherKind() != Weather::Kind::None) {
      renderer_.setWeather({w->weatherKind(), w->density, static_cast<float>(e.time())});
      break;
    }
  for (Camera* c : Camera::active())
    if (c->isActiveAndEnabled()) renderer_.addCamera(c->view());
  for (auto& draw : overlays) draw(renderer_.canvas());
  renderer_.endFrame();
}

}  // namespace pf
