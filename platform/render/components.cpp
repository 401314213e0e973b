/*
 * Turns the text and number fields of scene components into what a renderer reads: mesh and
 * texture kinds, looks, wheel poses, camera views, skies and lights. Names go through squash(), so
 * spelling variants meet in one form, and most unknown names fall back to a default instead of
 * failing. Mesh renderers, vehicles, cameras, weather and lights join a per-type list of bare
 * pointers in onEnable and leave it in onDisable, and active() exposes that list. Looks may be
 * shared through SharedMaterial, while the sky lives in a single record that counts only for the
 * scene it was set in.
 */
#include "platform/render/components.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <string_view>
#include <unordered_map>

#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"

namespace pf {

// ------------------------------------------------------------------------------------------- names

namespace {

// Reduces a name to lower case without spaces, underscores or hyphens: "Sports Car", "sports_car"
// and "SportsCar" all become "sportscar". Any literal compared with the result must be written in
// that form, or it can never match.
std::string squash(std::string_view s) {
  std::string out;
  // The cast to unsigned char matters where char is signed: tolower is undefined for negative
  // values other than EOF.
  for (char ch : s)
    if (ch != ' ' && ch != '_' && ch != '-')
      out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
  return out;
}

// Ignores a pointer that is already listed, so enabling twice still leaves one entry. The list
// stays in the order of enabling, which Camera::main() relies on to settle ties.
template <class T>
void addActive(std::vector<T*>& list, T* t) {
  if (std::find(list.begin(), list.end(), t) == list.end()) list.push_back(t);
}
// Keeps the order of the rest and does nothing if t is absent. Erasing shifts the later entries,
// so a loop over an active() list must not disable components of that type as it goes.
template <class T>
void removeActive(std::vector<T*>& list, T* t) {
  list.erase(std::remove(list.begin(), list.end(), t), list.end());
}

// Every renderer asks by name each frame: names already seen are answered from a small table (the
// names come from scene data, so there are few of them; past the cap, lookups are simply not kept).
struct NameHash {
  using is_transparent = void;
  // Together with equal_to<>, the transparent hash lets find() take a string_view directly, so a
  // name already known costs no string allocation.
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <class Kind>
class NameMemo {
 public:
  // Runs find only for a name not yet in the table, and remembers failures too, so a misspelt name
  // is not searched for again each frame. The table is filled without a lock, so lookups of one
  // kind must not run on two threads at once.
  template <class Find>
  std::optional<Kind> get(std::string_view name, Find find) {
    if (auto it = known_.find(name); it != known_.end()) return it->second;
    std::optional<Kind> k = find(name);
    // The key is the name as given, not its squashed form: "Sedan" and "sedan" take two entries
    // with the same answer.
    if (known_.size() < 512) known_.emplace(std::string(name), k);
    return k;
  }

 private:
  std::unordered_map<std::string, std::optional<Kind>, NameHash, std::equal_to<>> known_;
};

std::optional<MeshKind> findMeshKind(std::string_view name);
std::optional<TextureKind> findTextureKind(std::string_view name);

}  // namespace

// Gives nullopt for an unknown name and leaves the fallback to the caller: desc() takes Box,
// bodyKind() takes Car.
std::optional<MeshKind> meshKindByName(std::string_view name) {
  static NameMemo<MeshKind> memo;
  return memo.get(name, findMeshKind);
}

std::optional<TextureKind> textureKindByName(std::string_view name) {
  static NameMemo<TextureKind> memo;
  return memo.get(name, findTextureKind);
}

namespace {

// Tries the kinds' own names first, so an alias can never hide a real kind. Alias keys must be in
// squashed form: "Small-Car" becomes "smallcar" and finds Hatchback.
std::optional<MeshKind> findMeshKind(std::string_view name) {
  // The garage's words for vehicle kinds are accepted beside the mesh kinds' own names.
  static const std::map<std::string, MeshKind> aliases{{"smallcar", MeshKind::Hatchback},
                                                       {"sedan", MeshKind::Car},
                                                       {"saloon", MeshKind::Car},
                                                       {"sportscar", MeshKind::SportsCar},
                                                       {"coupe", MeshKind::SportsCar}};
  std::string key = squash(name);
  // The search covers the values from 0 to Forklift, so a kind placed after Forklift in the enum
  // would not be found by its own name until this bound moves.
  for (int i = 0; i <= static_cast<int>(MeshKind::Forklift); ++i)
    if (squash(meshKindName(static_cast<MeshKind>(i))) == key) return static_cast<MeshKind>(i);
  if (auto it = aliases.find(key); it != aliases.end()) return it->second;
  return std::nullopt;
}

std::optional<TextureKind> findTextureKind(std::string_view name) {
  std::string key = squash(name);
  // Sand is the upper bound here, so a texture kind placed after it needs this line changed too.
  for (int i = 0; i <= static_cast<int>(TextureKind::Sand); ++i)
    if (squash(textureKindName(static_cast<TextureKind>(i))) == key)
      return static_cast<TextureKind>(i);
  return std::nullopt;
}

}  // namespace

// Texture repeats per metre along each axis, the inverse of a tile's size. A strip of parking bays
// 13 m wide gets 13 / 2.6 = 5 bays across.
Vec2 naturalTiling(TextureKind kind) {
  switch (kind) {
    case TextureKind::Asphalt:
      return {1 / 6.0f, 1 / 6.0f};
    case TextureKind::Road:
      return {1 / 8.0f, 1 / 8.0f};  // one tile spans an 8 m road
    case TextureKind::ParkingBays:
      return {1 / 2.6f, 1 / 5.2f};  // one bay per tile
    case TextureKind::Grass:
      return {1 / 4.0f, 1 / 4.0f};
    case TextureKind::Snow:
      return {1 / 5.0f, 1 / 5.0f};
    case TextureKind::Concrete:
      return {1 / 4.0f, 1 / 4.0f};
    case TextureKind::Checker:
      return {1.0f, 1.0f};  // half-metre squares
    case TextureKind::Water:
      return {1 / 8.0f, 1 / 8.0f};
    case TextureKind::Brick:
      return {1 / 3.0f, 1 / 3.0f};
    case TextureKind::Stripes:
      return {1.0f, 1.0f};
    case TextureKind::Sand:
      return {1 / 5.0f, 1 / 5.0f};
    // White ends at the common {1, 1} below. With no default label, a compiler that checks enum
    // switches can point out a new kind that has no case.
    case TextureKind::White:
      break;
  }
  return {1, 1};
}

// ---------------------------------------------------------------------------------- SharedMaterial

namespace {
// A static inside a function is built on first use, so it is ready even if another file's static
// initialisers ask for it first. The other lists in this file are held the same way.
std::map<std::string, std::shared_ptr<Look>>& namedMaterials() {
  static std::map<std::string, std::shared_ptr<Look>> m;
  return m;
}
}  // namespace

// Builds the live look from the fields on the first call and returns that same object from then
// on, so writing a field later does not change it by itself. The result is a reference: a change
// made through it shows on everything that shares the look.
Look& SharedMaterial::look() {
  if (!live_) {
    // The values are matched to Look's members by position, so their order must follow the struct.
    // MeshRenderer::look() repeats the same order.
    Look authoredLook{color, texture, tiling, offset, worldMapped, transparent, unlit, emission};
    if (materialName.empty()) {
      live_ = std::make_shared<Look>(authoredLook);
    } else {
      // The first material to ask under a name decides the look, and later ones with that name
      // ignore their own fields. If a red "Paint" asks before a blue "Paint", both are red.
      auto& slot = namedMaterials()[materialName];
      if (!slot) slot = std::make_shared<Look>(authoredLook);
      live_ = slot;
    }
  }
  return *live_;
}

// Materials that have already built their look keep it alive through their own pointer; only those
// that ask afterwards start a new entry from their fields.
void SharedMaterial::forgetNamed() { namedMaterials().clear(); }

// The registry is given these strings, not the C++ names, so a member can be renamed while its
// string stays as it is.
void SharedMaterial::describe(ClassBuilder<SharedMaterial>& c) {
  c.field("materialName", &SharedMaterial::materialName);
  c.field("color", &SharedMaterial::color);
  c.field("texture", &SharedMaterial::texture);
  c.field("tiling", &SharedMaterial::tiling);
  c.field("offset", &SharedMaterial::offset);
  c.field("worldMapped", &SharedMaterial::worldMapped);
  c.field("transparent", &SharedMaterial::transparent);
  c.field("unlit", &SharedMaterial::unlit);
  c.field("emission", &SharedMaterial::emission);
  c.op("SetColor", &SharedMaterial::SetColor);
  c.op("SetTexture", &SharedMaterial::SetTexture);
  c.op("SetEmission", &SharedMaterial::SetEmission);
}
PF_REGISTER_NAMED(SharedMaterial, "Material")

// ------------------------------------------------------------------------------------ MeshRenderer

namespace {
std::vector<MeshRenderer*>& renderers() {
  static std::vector<MeshRenderer*> v;
  return v;
}
}  // namespace

// A material object with a SharedMaterial on it overrides all eight own fields at once. With no
// object, or one lacking that component, the own fields count. The result is a copy, so changing
// it does not affect the renderer.
Look MeshRenderer::look() const {
  if (SceneObject* m = material.get())
    if (auto* shared = m->get<SharedMaterial>()) return shared->look();
  return {color, texture, tiling, offset, worldMapped, transparent, unlit, emission};
}

// The shared look has to be read before the reference is dropped, because look() would otherwise
// return the old own fields. All eight values are copied so that a change to one leaves the rest
// looking as before.
void MeshRenderer::detach() {
  if (!material) return;
  // Take over the shared look as our own, then change only ours.
  Look l = look();
  color = l.color, texture = l.texture, tiling = l.tiling, offset = l.offset;
  worldMapped = l.worldMapped, transparent = l.transparent, unlit = l.unlit, emission = l.emission;
  material.reset();
}

// From here on this renderer no longer follows its shared material. detach() has to come first,
// since it overwrites color with the shared one. SetTexture needs the same order.
void MeshRenderer::SetColor(Color c) {
  detach();
  color = c;
}

void MeshRenderer::SetTexture(const std::string& name) {
  detach();
  texture = name;
}

// An unknown mesh name gives a box, so a wrong name still yields a usable description.
MeshDesc MeshRenderer::desc() const {
  MeshDesc d;
  d.kind = meshKindByName(mesh).value_or(MeshKind::Box);
  d.size = size;
  d.segments = segments;
  d.wheels = wheels;
  return d;
}

// The list does not own its entries, so onDisable must run before the component is destroyed, or
// active() would hand out a dangling pointer.
void MeshRenderer::onEnable() { addActive(renderers(), this); }
void MeshRenderer::onDisable() { removeActive(renderers(), this); }
const std::vector<MeshRenderer*>& MeshRenderer::active() { return renderers(); }

void MeshRenderer::describe(ClassBuilder<MeshRenderer>& c) {
  c.field("mesh", &MeshRenderer::mesh);
  c.field("size", &MeshRenderer::size);
  c.field("segments", &MeshRenderer::segments);
  c.field("wheels", &MeshRenderer::wheels);
  c.field("color", &MeshRenderer::color);
  c.field("texture", &MeshRenderer::texture);
  c.field("tiling", &MeshRenderer::tiling);
  c.field("offset", &MeshRenderer::offset);
  c.field("worldMapped", &MeshRenderer::worldMapped);
  c.field("transparent", &MeshRenderer::transparent);
  c.field("unlit", &MeshRenderer::unlit);
  c.field("emission", &MeshRenderer::emission);
  c.field("material", &MeshRenderer::material);
  c.field("sortingOrder", &MeshRenderer::sortingOrder);
  c.field("castShadows", &MeshRenderer::castShadows);
  c.op("SetColor", &MeshRenderer::SetColor);
  c.op("SetTexture", &MeshRenderer::SetTexture);
  c.op("SetMaterial", &MeshRenderer::SetMaterial);
  c.op("SetSortingOrder", &MeshRenderer::SetSortingOrder);
}
PF_REGISTER(MeshRenderer)

// ------------------------------------------------------------------------------------ VehicleModel

namespace {
std::vector<VehicleModel*>& vehicleModels() {
  static std::vector<VehicleModel*> v;
  return v;
}
}  // namespace

// Falls back to Car both for an unknown name and for a known mesh that is not a vehicle, so
// wheelLayout() only ever asks for the layout of a vehicle kind.
MeshKind VehicleModel::bodyKind() const {
  std::optional<MeshKind> k = meshKindByName(kind);
  return k && isVehicleKind(*k) ? *k : MeshKind::Car;
}

// Only the colour of the shared look is used; its texture and other settings do not reach the
// paint.
Color VehicleModel::paint() const {
  if (SceneObject* m = material.get())
    if (auto* shared = m->get<SharedMaterial>()) return shared->look().color;
  return color;
}

// Empty when there is no livery object or it carries no SharedMaterial.
std::string VehicleModel::liveryTexture() const {
  if (SceneObject* m = livery.get())
    if (auto* shared = m->get<SharedMaterial>()) return shared->look().texture;
  return "";
}

// Passes the colour on to the shared material instead of detaching from it as MeshRenderer does.
// Setting the own colour there would have no effect, because paint() prefers the material.
void VehicleModel::SetColor(Color c) {
  if (SceneObject* m = material.get())
    if (auto* shared = m->get<SharedMaterial>()) {
      shared->SetColor(c);
      return;
    }
  color = c;
}

// Returns four wheels, or six with a second rear axle, ordered front left, front right, rear left,
// rear right and then the extra pair. update() finds the wheelbase by these positions, so the
// order must hold.
std::vector<VehicleModel::Wheel> VehicleModel::wheelLayout() const {
  MeshKind k = bodyKind();
  VehicleLayout l = vehicleLayout(k);
  Vec3 n = naturalSize(k);
  // Scale against the kind's natural size, where a size of zero or less on an axis means natural
  // there. A body 2 m wide by nature with size.x = 3 gets s.x = 1.5, which widens both the track
  // and the wheels.
  Vec3 s{size.x > 0 ? size.x / n.x : 1, size.y > 0 ? size.y / n.y : 1,
         size.z > 0 ? size.z / n.z : 1};
  std::vector<Wheel> out;
  auto axle = [&](float z, bool front) {
    // Left is negative x: a track of 1.6 at scale 1 puts the wheels at -0.8 and 0.8. The centre
    // height equals the radius, both scaled by height alone, so a wheel touches y = 0 at any size.
    for (bool left : {true, false})
      out.push_back({{(left ? -1 : 1) * l.track / 2 * s.x, l.wheelRadius * s.y, z * s.z},
                     l.wheelRadius * s.y,
                     l.wheelWidth * s.x,
                     front,
                     left});
  };
  axle(l.frontAxleZ, true);
  axle(l.rearAxleZ, false);
  // A position of exactly 0 means the kind has no second rear axle.
  if (l.rearAxle2Z != 0) axle(l.rearAxle2Z, false);
  return out;
}

// Derives wheel spin and steering from how the transform moved since the last call, so it works
// whatever moves the vehicle. The first call after enabling only stores the pose, as there is
// nothing to compare with yet.
void VehicleModel::update(float dt) {
  Vec3 pos = transform().position(), fwd = transform().forward();
  if (!hasLast_) {
    hasLast_ = true;
    lastPos_ = pos;
    lastForward_ = fwd;
    return;
  }
  // Only movement along the facing direction counts: sliding sideways does not turn the wheels,
  // and reversing gives a negative distance.
  float travelled = dot(pos - lastPos_, fwd);
  std::vector<Wheel> w = wheelLayout();
  float radius = w.empty() ? 0.33f : w.front().radius;
  // Distance over radius is the angle in radians: 0.33 m on a 0.33 m wheel is 1 radian, about 57.3
  // degrees. fmod keeps the sign, so the value stays between -360 and 360 and may be negative
  // after reversing.
  spin_ = std::fmod(spin_ + travelled / radius * kRad2Deg, 360.0f);
  // Steering from the turn rate: a wheelbase L turning at rate w while moving at v steers by
  // atan(L w / v). Smoothed, and held still when (nearly) standing.
  float yaw = std::atan2(cross(lastForward_, fwd).y, dot(lastForward_, fwd));
  float speed = dt > 0 ? travelled / dt : 0;
  // The distance from the front left wheel to the first rear left one; a second rear axle does not
  // count.
  float wheelbase = w.size() >= 4 ? w[0].position.z - w[2].position.z : 2.6f;
  // Starting from the present angle is what holds the wheels still at low speed or when dt is 0.
  // Otherwise, a wheelbase of 2.6 turning at 0.5 rad/s and 5 m/s gives atan(0.26), about 14.6
  // degrees. Speed keeps its sign, so the same turn in reverse steers the other way.
  float target = steer_;
  if (std::fabs(speed) > 0.3f && dt > 0)
    target = std::clamp(std::atan(wheelbase * (yaw / dt) / speed) * kRad2Deg, -35.0f, 35.0f);
  // Closes a share of the gap each frame: 20% at dt = 0.02. The cap at 1 stops a frame longer than
  // 0.1 s from overshooting the target.
  steer_ += (target - steer_) * std::min(1.0f, dt * 10);
  lastPos_ = pos;
  lastForward_ = fwd;
}

// Forgetting the last pose keeps a move made while disabled from counting as distance travelled.
// The spin and steering angles carry on from where they were.
void VehicleModel::onEnable() {
  hasLast_ = false;
  addActive(vehicleModels(), this);
}
void VehicleModel::onDisable() { removeActive(vehicleModels(), this); }
const std::vector<VehicleModel*>& VehicleModel::active() { return vehicleModels(); }

void VehicleModel::describe(ClassBuilder<VehicleModel>& c) {
  c.field("kind", &VehicleModel::kind);
  c.field("color", &VehicleModel::color);
  c.field("size", &VehicleModel::size);
  c.field("material", &VehicleModel::material);
  c.field("castShadows", &VehicleModel::castShadows);
  c.field("livery", &VehicleModel::livery);
  c.field("opacity", &VehicleModel::opacity, Range::between(0, 1));
  c.op("SetColor", &VehicleModel::SetColor);
}
PF_REGISTER(VehicleModel)

// ------------------------------------------------------------------------------------------ Camera

namespace {
std::vector<Camera*>& cameras() {
  static std::vector<Camera*> v;
  return v;
}
}  // namespace

CameraView Camera::view() const {
  CameraView v;
  v.position = transform().position();
  v.rotation = transform().rotation();
  v.fov = fieldOfView;
  v.nearZ = nearClipPlane;
  v.farZ = farClipPlane;
  v.depth = depth;
  v.viewport = {viewportPosition.x, viewportPosition.y, viewportSize.x, viewportSize.y};
  // "Depth Only" and "depth_only" both become "depthonly". Text that matches none of the four
  // words, empty text included, clears to the sky.
  std::string clear = squash(clearFlags);
  v.clear = clear == "depth" || clear == "depthonly" ? CameraClear::DepthOnly
            : clear == "nothing" || clear == "none"  ? CameraClear::Nothing
                                                     : CameraClear::Sky;
  return v;
}

// The first enabled camera that is flagged or tagged as main wins, whatever its depth. Failing
// that, the greatest depth wins, and the strict comparison gives a tie to the one enabled earlier:
// depths 0, 2, 2 pick the second. Null when no camera is enabled.
Camera* Camera::main() {
  Camera* best = nullptr;
  for (Camera* c : cameras()) {
    if (c->mainCamera || c->object().compareTag("MainCamera")) return c;
    if (!best || c->depth > best->depth) best = c;
  }
  return best;
}

void Camera::onEnable() { addActive(cameras(), this); }
void Camera::onDisable() { removeActive(cameras(), this); }
const std::vector<Camera*>& Camera::active() { return cameras(); }

void Camera::describe(ClassBuilder<Camera>& c) {
  c.field("fieldOfView", &Camera::fieldOfView, Range::between(1, 179));
  c.field("nearClipPlane", &Camera::nearClipPlane);
  c.field("farClipPlane", &Camera::farClipPlane);
  c.field("depth", &Camera::depth);
  c.field("viewportPosition", &Camera::viewportPosition);
  c.field("viewportSize", &Camera::viewportSize);
  c.field("clearFlags", &Camera::clearFlags);
  c.field("mainCamera", &Camera::mainCamera);
}
PF_REGISTER(Camera)

// ------------------------------------------------------------------------- SkyMaterial,
// RenderSettings

Environment SkyMaterial::presetEnvironment(const std::string& preset) {
  // An unknown or empty preset gives the day sky. A new word for another sky must also go into the
  // list in isDay(), or the two would disagree.
  std::string p = squash(preset);
  if (p == "night") return Environment::night();
  if (p == "overcast" || p == "rain" || p == "raining" || p == "cloudy")
    return Environment::overcast();
  if (p == "snow") return Environment::snow();
  if (p == "dusk" || p == "evening") return Environment::dusk();
  return Environment::day();
}

// Judges by the preset alone: a day sky with its own dark colours still counts as day.
// RenderSettings::environment() uses this to decide whether the level's sky may take over.
bool SkyMaterial::isDay() const {
  // Whatever presetEnvironment turns into the day sky.
  for (const char* other :
       {"night", "overcast", "rain", "raining", "cloudy", "snow", "dusk", "evening"})
    if (squash(preset) == other) return false;
  return true;
}

// Starts from the preset and replaces only what is set. A negative number, or a colour with
// negative alpha, means unset, so 0 is a real value: stars = 0 removes the preset's stars.
Environment SkyMaterial::environment() const {
  Environment e = presetEnvironment(preset);
  auto colour = [](Color& to, Color from) {
    if (from.a >= 0) to = from;
  };
  colour(e.skyTop, topColor);
  colour(e.skyHorizon, horizonColor);
  colour(e.fogColor, fogColor);
  if (fogStart >= 0) e.fogStart = fogStart;
  if (fogEnd >= 0) e.fogEnd = fogEnd;
  if (sunIntensity >= 0) e.sunIntensity = sunIntensity;
  if (stars >= 0) e.stars = stars;
  return e;
}

void SkyMaterial::describe(ClassBuilder<SkyMaterial>& c) {
  c.field("preset", &SkyMaterial::preset);
  c.field("topColor", &SkyMaterial::topColor);
  c.field("horizonColor", &SkyMaterial::horizonColor);
  c.field("fogColor", &SkyMaterial::fogColor);
  c.field("fogStart", &SkyMaterial::fogStart);
  c.field("fogEnd", &SkyMaterial::fogEnd);
  c.field("sunIntensity", &SkyMaterial::sunIntensity);
  c.field("stars", &SkyMaterial::stars);
}
PF_REGISTER(SkyMaterial)

namespace {
// The sky remembers the scene it was set in: once another scene is loaded it reads as unset, so a
// scene without RenderSettings opens with the day sky in headless runs too.
struct SceneSky {
  Ref<SkyMaterial> sky;
  bool fog = true;
  // Used only for comparing addresses and never followed, so it may outlive the scene it points
  // to.
  const Scene* scene = nullptr;
  // The level's own sky, kept beside the scene's one; environment() chooses between them.
  Ref<SkyMaterial> level;
};
SceneSky& sceneSky() {
  static SceneSky s;
  return s;
}
const Scene* loadedScene() {
  Engine* e = Engine::currentPtr();
  return e ? &e->scene() : nullptr;
}
// Without an engine loadedScene() is null, which matches a record made without one, so a sky set
// that way still reads back.
bool skyIsCurrent() { return sceneSky().scene == loadedScene(); }
}  // namespace

void RenderSettings::onCreate() {
  // The level sky has to be picked out before the next line replaces the whole record. One already
  // set for this scene therefore survives, whichever of the two comes first.
  Ref<SkyMaterial> level = skyIsCurrent() ? sceneSky().level : Ref<SkyMaterial>();
  sceneSky() = {skybox, fog, loadedScene(), level};
}

void RenderSettings::setSky(const SkyMaterial* sky) {
  SceneSky& s = sceneSky();
  // A record left from another scene is emptied first, or its fog switch and level sky would be
  // carried into this scene once the scene pointer is updated.
  if (!skyIsCurrent()) s = {};
  s.sky = const_cast<SkyMaterial*>(sky);
  s.scene = loadedScene();
}

const SkyMaterial* RenderSettings::sky() { return skyIsCurrent() ? sceneSky().sky.get() : nullptr; }

// Works like setSky() but leaves the scene's own sky alone, so the two can be set in either order.
void RenderSettings::setLevelSky(const SkyMaterial* sky) {
  SceneSky& s = sceneSky();
  if (!skyIsCurrent()) s = {};
  s.level = const_cast<SkyMaterial*>(sky);
  s.scene = loadedScene();
}

const SkyMaterial* RenderSettings::levelSky() {
  return skyIsCurrent() ? sceneSky().level.get() : nullptr;
}

// The level's sky is used when the scene has none or only a day one. A "snow" scene sky stays
// whatever the level says, while a "day" one gives way to a "night" level. With neither, the
// result is the plain day environment.
Environment RenderSettings::environment() {
  const SkyMaterial* drawn = sky();
  if (const SkyMaterial* level = levelSky(); level && (!drawn || drawn->isDay())) drawn = level;
  Environment e = drawn ? drawn->environment() : Environment::day();
  // The scene's switch can only turn fog off, not add it to a sky that has none. A switch left
  // from another scene is ignored.
  e.fog = e.fog && (!skyIsCurrent() || sceneSky().fog);
  return e;
}

void RenderSettings::resetSky() { sceneSky() = {}; }

void RenderSettings::describe(ClassBuilder<RenderSettings>& c) {
  c.field("skybox", &RenderSettings::skybox);
  c.field("fog", &RenderSettings::fog);
}
PF_REGISTER(RenderSettings)

// -------------------------------------------------------------------------------- WeatherParticles

namespace {
std::vector<WeatherParticles*>& weathers() {
  static std::vector<WeatherParticles*> v;
  return v;
}
}  // namespace

Weather::Kind WeatherParticles::weatherKind() const {
  std::string k = squash(kind);
  if (k == "snow") return Weather::Kind::Snow;
  if (k == "rain" || k == "raining") return Weather::Kind::Rain;
  return Weather::Kind::None;
}

void WeatherParticles::onEnable() { addActive(weathers(), this); }
void WeatherParticles::onDisable() { removeActive(weathers(), this); }
const std::vector<WeatherParticles*>& WeatherParticles::active() { return weathers(); }

// Works on its own copy of the environment and returns the blend. An amount of 0 or less changes
// nothing, so fog that was off stays off.
Environment withHaze(Environment e, Color hazeColor, float amount) {
  float h = std::clamp(amount, 0.0f, 1.0f);
  if (h <= 0) return e;
  Color c{hazeColor.r, hazeColor.g, hazeColor.b, 1};
  // Here k is how far a colour goes at full haze. At half haze the top of the sky moves 0.5 * 0.85
  // = 42.5% of the way. The original alpha is kept, and the haze colour's own alpha is not used.
  auto toward = [&](Color& from, float k) {
    float t = h * k;
    from = {from.r + (c.r - from.r) * t, from.g + (c.g - from.g) * t, from.b + (c.b - from.b) * t,
            from.a};
  };
  toward(e.fogColor, 1.0f);
  toward(e.skyHorizon, 1.0f);
  toward(e.skyTop, 0.85f);
  toward(e.skyGround, 0.7f);
  toward(e.ambientSky, 0.5f);
  // Thick haze closes in to a few tens of metres: the far side of a lot fades out.
  e.fogStart *= 1 - h;
  // At half haze a fog end of 400 becomes 400 - 350 * 0.5 = 225, and at full haze it is 50.
  e.fogEnd += (50 - e.fogEnd) * h;
  e.sunDisc *= 1 - h;
  // Full haze leaves 40% of the sunlight and half haze 70%, while the sun's disc fades out
  // completely.
  e.sunIntensity *= 1 - 0.6f * h;  // the sun is behind the cloud: soft light, faint shadows
  // The haze shows in the distance through fog, so it is switched on even where the scene had
  // turned it off.
  e.fog = true;
  return e;
}

void WeatherParticles::describe(ClassBuilder<WeatherParticles>& c) {
  c.field("kind", &WeatherParticles::kind);
  c.field("density", &WeatherParticles::density, Range::between(0, 1));
  c.field("hazeColor", &WeatherParticles::hazeColor);
  c.field("haze", &WeatherParticles::haze, Range::between(0, 1));
  c.field("splashes", &WeatherParticles::splashes, Range::between(0, 1));
  c.field("groundHeight", &WeatherParticles::groundHeight);
  c.field("aroundObject", &WeatherParticles::aroundObject);
}
PF_REGISTER(WeatherParticles)

// ------------------------------------------------------------------------------------------- Light

namespace {
std::vector<Light*>& lights() {
  static std::vector<Light*> v;
  return v;
}
}  // namespace

// A snapshot of this moment: position and direction come from the transform, so it has to be taken
// again after the object moves.
LightSource Light::source() const {
  LightSource l;
  l.position = transform().position();
  l.direction = transform().forward();
  l.color = color;
  l.intensity = intensity;
  l.range = range;
  l.spotAngle = spotAngle;
  return l;
}

void Light::onEnable() { addActive(lights(), this); }
void Light::onDisable() { removeActive(lights(), this); }
const std::vector<Light*>& Light::active() { return lights(); }

void Light::describe(ClassBuilder<Light>& c) {
  c.field("color", &Light::color);
  c.field("intensity", &Light::intensity, Range::atLeast(0));
  // Unlike intensity, which may be 0, the range has to be greater than 0.
  c.field("range", &Light::range, Range::above(0));
  c.field("spotAngle", &Light::spotAngle, Range::between(0, 179));
}
PF_REGISTER(Light)

}  // namespace pf
