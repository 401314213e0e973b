// The renderer: generated meshes and textures on the GPU, a per-frame draw list, cameras, sky, fog,
// one directional light with an optional shadow map, quality levels and the 2D canvas on top.
//
// Each frame: beginFrame(), then submit() every visible mesh and addCamera() every enabled camera
// in any order, record the UI into canvas(), then endFrame() draws it all into the back buffer:
//   for each camera by depth (lowest first, so the highest ends on top):
//     cull against draw distance and frustum -> shadow map -> opaque (instanced by mesh and
//     texture, in sorting order) -> sky where nothing was drawn -> transparent (sorting order, far
//     to near)
//   upscale the scene if the quality level renders at a lower resolution -> 2D canvas.
// All GL work happens in init(), the create functions and endFrame(); a GL 3.3 context must be
// current.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/misc/math.h"
#include "platform/render/canvas.h"
#include "platform/render/image.h"
#include "platform/render/mesh.h"

namespace pf {

struct MeshId {
  uint32_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const MeshId&) const = default;
};

struct TextureId {
  uint32_t value = 0;  // 0 = none (plain white)
  explicit operator bool() const { return value != 0; }
  bool operator==(const TextureId&) const = default;
};

struct Material {
  Color color = Color::white();  // alpha < 1 needs transparent = true to blend
  TextureId texture;
  Vec2 tiling{1, 1};  // texture repeats per UV unit (mesh UVs are metres)
  Vec2 offset{0, 0};
  bool worldMapped = false;  // UVs from world position (metres): seamless across level pieces
  bool transparent = false;  // blended, drawn after opaque geometry, far to near
  bool unlit = false;        // colour and texture as they are, no light or shadow
  float emission = 0;        // glow added on top of the lit colour
};

struct DrawItem {
  MeshId mesh;
  Material material;
  Mat4 model;
  int sortingOrder = 0;  // higher draws later (on top among transparent things)
  bool castShadows = true;
  // Has not moved for a while (level geometry): its shadow is drawn once into a map kept from
  // frame to frame, redrawn only when the light, the map's area or the set of still casters
  // changes. Moving things (vehicles, movers) cast into a copy of that map every frame.
  bool still = false;
};

enum class CameraClear { Sky, DepthOnly, Nothing };

struct CameraView {
  Vec3 position;
  Quat rotation;
  float fov = 60;  // vertical, degrees
  float nearZ = 0.3f;
  float farZ = 1000;
  float depth = 0;            // cameras draw from the lowest depth up; the highest ends on top
  Rect viewport{0, 0, 1, 1};  // fraction of the window, bottom-left origin
  CameraClear clear = CameraClear::Sky;

  Mat4 view() const { return Mat4::view(position, rotation); }
};

// Sky, fog and light. Colours are display (sRGB) colours.
struct Environment {
  Color skyTop{0.22f, 0.47f, 0.85f};
  Color skyHorizon{0.7f, 0.83f, 0.95f};
  Color skyGround{0.5f, 0.52f, 0.5f};
  Vec3 sunDirection{-0.45f, -0.75f, 0.5f};  // the way the light travels
  Color sunColor{1.0f, 0.95f, 0.86f};
  float sunIntensity = 1.0f;
  float sunDisc = 1.0f;  // size/brightness of the sun in the sky, 0 = none
  Color ambientSky{0.58f, 0.66f, 0.78f};
  Color ambientGround{0.42f, 0.4f, 0.36f};
  float ambientIntensity = 0.75f;
  bool fog = true;
  Color fogColor{0.72f, 0.83f, 0.94f};
  float fogStart = 80;
  float fogEnd = 420;
  float stars = 0;                // night sky
  float emissionStrength = 0.6f;  // how bright lamps and lights glow
  float localLights = 0;          // how much street lamps and headlights light: 0 by day

  static Environment day();
  static Environment night();
  static Environment overcast();  // rain
  static Environment snow();
  static Environment dusk();
};

// Rain or snow falling around each camera, or around a place given (the player's vehicle).
struct Weather {
  enum class Kind { None, Rain, Snow };
  Kind kind = Kind::None;
  float density = 1;       // 0..1
  float time = 0;          // seconds; the particles move with it
  float splashes = 1;      // rain: rings where drops hit the ground, 0..1 of the full number
  float groundHeight = 0;  // where the splashes sit
  bool centred = false;    // falls around `centre` instead of the camera
  Vec3 centre;
};

// A street lamp or a headlight: an ordinary light that lights what is within its range (a spot
// light only inside its cone). It shows as far as the sky lets it (Environment::localLights).
struct LightSource {
  Vec3 position;
  Color color{1.0f, 0.9f, 0.7f};
  float intensity = 1;
  float range = 10;          // metres; the light fades to nothing there
  Vec3 direction{0, -1, 0};  // where a spot light points
  float spotAngle = 0;       // full cone angle in degrees, 0 = all round
  // Has never moved (a street lamp, not a headlight): its light on the ground is worked out once
  // into the lamp map instead of for every pixel (see Renderer::updateLampMap).
  bool still = false;
};

// Whether any of a light's reach (its range, and a spot light's cone) falls inside a box given by
// its centre and half sizes along the world axes. Errs on the side of reaching: a box it says no
// to gets nothing from the light.
bool lightReaches(const LightSource& light, Vec3 boxCentre, Vec3 boxHalf);
// Two moving lights close enough and alike enough to be lit as one (a vehicle's headlights).
bool twinLights(const LightSource& a, const LightSource& b);

struct QualityLevel {
  std::string name;
  float resolutionScale = 1;  // 3D scene resolution relative to the window; the UI stays sharp
  bool shadows = true;
  int shadowMapSize = 2048;
  float shadowDistance = 80;  // metres around the camera that get shadows
  float drawDistance = 500;   // metres; farther objects are not drawn
  float lodDistance = 40;     // metres; farther objects use the lighter level of their mesh
};

// The stock list, lowest first: 0 "Very Low" and 1 "Low" draw the scene at a lower resolution,
// 2 "Medium" at full resolution, 3 "High" adds sun shadows, 4 "Ultra" softer and farther shadows.
const std::vector<QualityLevel>& defaultQualityLevels();

struct FrameStats {
  int cameras = 0;
  int drawCalls = 0;
  int instances = 0;
  int triangles = 0;
  int culled = 0;
  int shadowCasters = 0;
  int quads2D = 0;
  // CPU milliseconds of the passes (with exact pass timing, each includes its rasterising).
  double shadowMs = 0, sceneMs = 0, canvasMs = 0;
  int lights = 0;  // most lamps and headlights used by one camera
};

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  bool init();  // logs one line and returns false without a usable GL 3.3 context
  void shutdown();
  bool ready() const { return ready_; }

  MeshId createMesh(const MeshData& data);
  MeshId mesh(const MeshDesc& desc);  // generated on first use, then shared
  Vec3 meshBoundsMin(MeshId id) const;
  Vec3 meshBoundsMax(MeshId id) const;
  TextureId createTexture(const Pixmap& image, bool repeat = true, bool mipmaps = true);
  TextureId texture(TextureKind kind);  // generated on first use, then shared

  void setQuality(const QualityLevel& q) { quality_ = q; }
  const QualityLevel& quality() const { return quality_; }
  void setEnvironment(const Environment& e) { env_ = e; }
  const Environment& environment() const { return env_; }
  void setWeather(const Weather& w) { weather_ = w; }

  void beginFrame(int pixelW, int pixelH);
  void submit(const DrawItem& item);
  void addCamera(const CameraView& camera);
  void addLight(const LightSource& light);
  // Per camera: the nearest ones in view. Each object is lit only by those of them that reach its
  // bounds, so most pixels pay for none or one.
  static constexpr int kMaxLights = 4;
  Canvas2D& canvas() { return canvas_; }
  void endFrame();

  // A frame identical to the last one drawn (same items, cameras, sky, weather, canvas and size)
  // need not be drawn again: with this on, endFrame() then draws nothing and frameDrawn() is
  // false, so the window keeps showing the last frame without a swap. Off by default (a screenshot
  // reads the frame just drawn). forceRedraw() draws the next frame whatever it holds (exposed
  // window).
  void setSkipUnchangedFrames(bool on) { skipUnchanged_ = on; }
  bool frameDrawn() const { return drawn_; }
  void forceRedraw() { lastSignature_ = 0; }

  // The back buffer as drawn by the last endFrame() (before the window swaps), top row first.
  Pixmap readPixels() const;
  bool saveScreenshot(const std::string& path) const;

  const FrameStats& stats() const { return stats_; }
  // Counts the meshes, textures and shader programs made so far: making them leaves freed
  // working memory behind.
  uint64_t resourcesMade() const { return resourcesMade_; }
  // Wait for the GL to finish each pass, so that a software rasteriser's work is timed in the pass
  // that caused it (the profiler overlay and the frame benchmark). Off in plain play: waiting costs
  // the overlap of the next frame's work with this one's rasterising.
  void setExactPassTiming(bool on) { exactPasses_ = on; }
  int frameWidth() const { return frameW_; }
  int frameHeight() const { return frameH_; }

 private:
  struct Gpu;
  struct Visible;
  // [moving lights reach it][the lamp map reaches it][plain, textured, far]; 0 where none is in
  // view.
  struct Programs {
    unsigned p[2][2][3] = {};
  };
  // textured: 0 plain, 1 textured, 2 far (plain, lit at its corners only; no shadow taps or lamps)
  // tint: mixes the frame's scene tint (Canvas2D::sceneTint) into what it draws
  unsigned meshProgram(int taps, bool fog, bool alpha, bool lights, bool baked, int textured,
                       bool tint = false);
  // The frame's passes, in the order endFrame calls them; each in a file of its own.
  struct SceneTarget {
    unsigned fbo = 0;  // 0: the window itself
    int w = 0, h = 0;
    float scale = 1;
  };
  SceneTarget beginScene();                      // render_present.cpp
  void presentScene(const SceneTarget& target);  // render_present.cpp
  void drawCamera(const CameraView& cam, unsigned target, int targetW, int targetH);
  bool shadowPass(const CameraView& cam, Mat4& lightViewProj);
  void drawList(std::vector<Visible>& list, Programs programs, bool opaque);
  void buildSkyGeometry();
  void drawSky(const Mat4& proj, const CameraView& cam);
  void drawCanvas();
  void drawWeather(const Mat4& viewProj, const CameraView& cam);
  int pickLights(const CameraView& cam, const Mat4& viewProj, float farZ);
  void setLightUniforms(unsigned program, int count);
  void assignLights(std::vector<Visible>& list) const;
  // The still lamps' light on the ground, made again when they change (render_lamps.cpp).
  bool updateLampMap();
  bool lampMapReaches(Vec3 boxCentre, Vec3 boxHalf) const;
  void setLampMapUniforms(unsigned program) const;

  std::unique_ptr<Gpu> gpu_;
  bool ready_ = false;
  QualityLevel quality_;
  Environment env_;
  Weather weather_;
  Canvas2D canvas_;
  Color tint_{0, 0, 0, 1};  // this frame's scene tint: rgb added, a the share kept (endFrame)
  std::vector<DrawItem> items_;
  std::vector<CameraView> cameras_;
  std::vector<LightSource> lights_;
  struct PickedLight {
    const LightSource* light;
    float distance;
  };
  std::vector<PickedLight> picked_;
  std::vector<LightSource> twins_;  // pairs of headlights lit as one (pickLights)
  struct LampMap {
    uint64_t key = 0;      // of the still lamps it was made from (0: none)
    float x0 = 0, z0 = 0;  // the map's corner on the ground
    float width = 0, depth = 0;
    float cell = 4;  // metres a side of a reach cell
    int cellsX = 0, cellsZ = 0;
    std::vector<uint8_t> reach;  // per cell: some still lamp reaches it
  } lampMap_;
  FrameStats stats_;
  int frameW_ = 0, frameH_ = 0;
  bool skipUnchanged_ = false, drawn_ = false, exactPasses_ = false;
  uint64_t lastSignature_ = 0;
  uint64_t resourcesMade_ = 0;
  uint64_t frameSignature() const;
};

}  // namespace pf
