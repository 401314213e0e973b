// Rendering parts of scene objects: what the scene data authors and the game's code changes.
//
// Sections: Look | SharedMaterial | MeshRenderer | VehicleModel | Camera | SkyMaterial,
// RenderSettings | WeatherParticles | Light
//
// None of these needs a GL context: they hold names and values, and the render system (installed
// only where a window exists) turns them into GPU meshes and draws them. Headless runs and tests
// use them exactly as a windowed run does.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"

namespace pf {

// ----------------------------------------------------------------------------------------------
// Look What a surface looks like before it meets the GPU. Texture names are the generated textures
// ("Asphalt", "asphalt", "Grass"...); tiling is repeats per metre, 0 = the texture's own size.
struct Look {
  Color color = Color::white();
  std::string texture;
  Vec2 tiling{0, 0};
  Vec2 offset{0, 0};
  bool worldMapped = false;
  bool transparent = false;
  bool unlit = false;
  float emission = 0;
  bool operator==(const Look&) const = default;
};

// ------------------------------------------------------------------------------------
// SharedMaterial Authored as "Material": a look that many renderers point at, so one change shows
// on all of them. A material with a materialName lives for the whole run: the first scene that
// authors the name creates it, later scenes (and reloads) get the same one with every change made
// to it so far.
class SharedMaterial : public Behaviour {
 public:
  std::string materialName;  // "" = this object's own material, gone with its scene
  // Authored values (for a named material, those of the first scene that authors it).
  Color color = Color::white();
  std::string texture;
  Vec2 tiling{0, 0};
  Vec2 offset{0, 0};
  bool worldMapped = false;
  bool transparent = false;
  bool unlit = false;
  float emission = 0;

  Look& look();  // the live values
  const Look& look() const { return const_cast<SharedMaterial*>(this)->look(); }
  void SetColor(Color c) { look().color = c; }
  void SetTexture(const std::string& name) { look().texture = name; }
  void SetEmission(float e) { look().emission = e; }

  static void describe(ClassBuilder<SharedMaterial>& c);
  // Drops every named material (tests; a real run keeps them until it ends).
  static void forgetNamed();

 private:
  std::shared_ptr<Look> live_;
};

// --------------------------------------------------------------------------------------
// MeshRenderer Draws one generated mesh with the object's transform. The look is its own, unless
// `material` points at an object carrying a Material, whose shared look then wins. Disabling the
// component hides the mesh without deactivating the object.
class MeshRenderer : public Behaviour {
 public:
  std::string mesh = "Box";  // mesh kind by name, any letter case ("box", "Car", "wheel"...)
  Vec3 size{0, 0, 0};        // mesh size in metres, 0 on an axis = the kind's natural size
  int segments = 0;
  bool wheels = false;  // vehicle bodies: with wheels baked in (parked traffic)
  // The renderer's own look.
  Color color = Color::white();
  std::string texture;
  Vec2 tiling{0, 0};
  Vec2 offset{0, 0};
  bool worldMapped = false;
  bool transparent = false;
  bool unlit = false;
  float emission = 0;
  Ref<SceneObject> material;
  int sortingOrder = 0;  // higher draws later among transparent things
  bool castShadows = true;

  // The look drawn now: the shared material's, or the renderer's own.
  Look look() const;
  void setMaterial(SceneObject* materialObject) { material = materialObject; }
  void SetMaterial(SceneObject* materialObject) { setMaterial(materialObject); }
  // Colour and texture change this renderer's own look and stop it following a shared material.
  void SetColor(Color c);
  void SetTexture(const std::string& name);
  void SetSortingOrder(int order) { sortingOrder = order; }
  MeshDesc desc() const;

  void onEnable() override;
  void onDisable() override;
  static void describe(ClassBuilder<MeshRenderer>& c);
  static const std::vector<MeshRenderer*>& active();  // enabled and active in the hierarchy

  // Kept by the render system: the pose last drawn and for how many frames it has not changed, and
  // what it drew from, so a still renderer's draw is not worked out again every frame.
  struct DrawnPose {
    Mat4 model;
    uint32_t stillFrames = 0;
    uint64_t transformVersion = 0;  // of the model above; 0 = not yet drawn
    const void* drawnBy = nullptr;  // the renderer the mesh and material below belong to
    std::string meshName;
    Vec3 size;
    int segments = 0;
    bool wheels = false;
    MeshKind kind = MeshKind::Box;
    uint32_t mesh = 0;
    Look look;
    Material material;
  } drawnPose;

 private:
  void detach();
};

// --------------------------------------------------------------------------------------
// VehicleModel The look of a vehicle: a body of the given kind and four (or six) wheels. The wheels
// roll with the object's motion and the front ones steer with its turning, so controllers need not
// know about it.
class VehicleModel : public Behaviour {
 public:
  std::string kind = "sedan";  // smallCar, sedan, sportsCar, pickup, van, bus, truck, forklift
  Color color{0.8f, 0.1f, 0.1f};
  Vec3 size{0, 0, 0};         // 0 = the body's natural size
  Ref<SceneObject> material;  // optional shared Material for the paint
  Ref<SceneObject> livery;    // optional shared Material whose texture is printed on the paint
  bool castShadows = true;
  // Below 1 the body and wheels are blended over the scene (a see-through copy) and cast no shadow.
  float opacity = 1;

  MeshKind bodyKind() const;
  Color paint() const;
  std::string liveryTexture() const;  // "" = plain paint
  void SetColor(Color c);
  // Wheel poses relative to the object, updated by update(); spin about the axle and steer angle.
  struct Wheel {
    Vec3 position;
    float radius, width;
    bool front, left;
  };
  std::vector<Wheel> wheelLayout() const;
  float spin() const { return spin_; }
  float steer() const { return steer_; }
  // Advances spin and steer from how the object moved since the last call.
  void update(float dt);

  void onEnable() override;
  void onDisable() override;
  static void describe(ClassBuilder<VehicleModel>& c);
  static const std::vector<VehicleModel*>& active();

 private:
  bool hasLast_ = false;
  Vec3 lastPos_;
  Vec3 lastForward_;
  float spin_ = 0, steer_ = 0;
};

// --------------------------------------------------------------------------------------------
// Camera A view of the scene from the object's pose. Every enabled camera draws, lowest depth
// first, so the highest depth ends on top. The main camera is the one flagged (or tagged
// "MainCamera").
class Camera : public Behaviour {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  float depth = 0;
  Vec2 viewportPosition{0, 0};  // fraction of the window, bottom-left
  Vec2 viewportSize{1, 1};
  std::string clearFlags = "Sky";  // "Sky", "Depth" or "Nothing"
  bool mainCamera = false;

  CameraView view() const;
  static Camera* main();  // the enabled main camera, else the deepest enabled one, else null
  void onEnable() override;
  void onDisable() override;
  static void describe(ClassBuilder<Camera>& c);
  static const std::vector<Camera*>& active();
};

// ------------------------------------------------------------------------ SkyMaterial,
// RenderSettings A sky: one of the presets (Day, Night, Overcast, Rain, Snow, Dusk) with optional
// changes. Colours with a negative alpha and negative numbers mean "as the preset has it".
class SkyMaterial : public Behaviour {
 public:
  std::string preset = "Day";
  Color topColor{0, 0, 0, -1};
  Color horizonColor{0, 0, 0, -1};
  Color fogColor{0, 0, 0, -1};
  float fogStart = -1, fogEnd = -1;
  float sunIntensity = -1;
  float stars = -1;

  Environment environment() const;
  bool isDay() const;  // the plain day sky (unknown preset names are the day sky too)
  static Environment presetEnvironment(const std::string& preset);  // unknown names give Day
  static void describe(ClassBuilder<SkyMaterial>& c);
};

// One per scene: the sky the scene opens with. The sky is the scene's; a scene load resets it to
// the new scene's authored sky (or the day sky when it authors none).
class RenderSettings : public Behaviour {
 public:
  Ref<SkyMaterial> skybox;
  bool fog = true;

  void onCreate() override;
  static void describe(ClassBuilder<RenderSettings>& c);

  // The scene's sky now: set by the weather and by scene loads.
  static void setSky(const SkyMaterial* sky);
  static const SkyMaterial* sky();   // null = the day sky
  static Environment environment();  // what the renderer draws with
  static void resetSky();            // the day sky (scene loads without a RenderSettings)
  // A level's own sky (a night street, a rainy lot) stands in for the day sky while that level is
  // on, so a "Sunny" weather keeps the level's look; any other sky set on the scene (the night the
  // player chose) is drawn instead. Null = none. Like the sky, it belongs to the loaded scene.
  static void setLevelSky(const SkyMaterial* sky);
  static const SkyMaterial* levelSky();
};

// -------------------------------------------------------------------------------- WeatherParticles
// The sky and fog seen through a haze of the given colour, 0 = none .. 1 = thick.
Environment withHaze(Environment e, Color haze, float amount);

// Rain or snow around the camera while the object is active (the weather switches it on), with a
// haze of its own: the fog comes nearer and the sky and fog take the haze colour, whatever sky the
// scene has. Rain also splashes where it meets the ground.
class WeatherParticles : public Behaviour {
 public:
  std::string kind = "Rain";  // "Rain" or "Snow"
  float density = 1;          // 0..1
  Color hazeColor{0.6f, 0.63f, 0.67f};
  float haze = 0;          // 0 = none .. 1 = thick
  float splashes = 1;      // rain: 0..1 of the full number of splash rings
  float groundHeight = 0;  // where the splashes sit
  // Falls around this object (which another behaviour moves) instead of around the camera.
  bool aroundObject = false;

  // The environment seen through this weather's haze.
  Environment hazed(const Environment& e) const { return withHaze(e, hazeColor, haze); }

  Weather::Kind weatherKind() const;
  void onEnable() override;
  void onDisable() override;
  static void describe(ClassBuilder<WeatherParticles>& c);
  static const std::vector<WeatherParticles*>& active();
};

// ------------------------------------------------------------------------------------------- Light
// A street lamp or a headlight: an ordinary light of the renderer at the object's position, a spot
// along the object's forward axis when it has a cone. It lights only as much as the sky lets lamps
// show (none by day, fully at night).
class Light : public Behaviour {
 public:
  Color color{1.0f, 0.9f, 0.7f};
  float intensity = 1;
  float range = 10;     // metres
  float spotAngle = 0;  // full cone angle in degrees, 0 = all round

  LightSource source() const;
  void onEnable() override;
  void onDisable() override;
  static void describe(ClassBuilder<Light>& c);
  static const std::vector<Light*>& active();

  // The render system's record of where the light has been: one that held its first pose for
  // half a second and never left it counts as still (a street lamp; a headlight moves with its
  // vehicle and stays per pixel from its first move on).
  struct Pose {
    uint64_t version = 0;
    Vec3 position, direction;
    uint32_t frames = 0;
    bool moved = false;
    // One frame's look at the light (its transform's version, where it is and points): still?
    bool seen(uint64_t version, Vec3 position, Vec3 direction);
  } pose;
};

// Name lookups shared by the components and the render system; any letter case, spaces ignored.
std::optional<MeshKind> meshKindByName(std::string_view name);
std::optional<TextureKind> textureKindByName(std::string_view name);
// Repeats per metre that show a generated texture at its own scale.
Vec2 naturalTiling(TextureKind kind);

}  // namespace pf
