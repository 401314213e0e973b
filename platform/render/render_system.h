// The render pass of the engine: each frame it walks the active renderers, vehicle models and
// cameras of the loaded scenes and draws them, then the UI canvas on top. Installed only where a
// window (a GL context) exists; headless runs skip drawing but keep every component working.
//
// In the frame: afterLateFrame starts the renderer's frame (so the UI system, which draws in its
// own render phase, can record into the canvas), render submits and draws everything.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/render/dynamic_resolution.h"
#include "platform/render/renderer.h"

namespace pf {

class Light;

// The quality levels the game picks from by index; the choice lasts until the app ends. Works
// without a renderer (settings screens run headless in tests).
class QualitySettings {
 public:
  static const std::vector<QualityLevel>& levels();
  static void setLevels(
      std::vector<QualityLevel> levels);  // an authored list replaces the stock one
  static int level();
  static void setLevel(int index);  // clamped to the list
  static const QualityLevel& current();
  static constexpr int kDefaultLevel = 2;
  // The 3D scene's resolution: DynamicResolution::kAuto (0) or a percent of the window (100, 75,
  // 50); the quality's own scale is the most it draws at. 100 until set.
  static int resolution();
  static void setResolution(int mode);
};

class RenderSystem : public EngineSystem {
 public:
  RenderSystem();
  bool ready() const { return renderer_.ready(); }
  Renderer& renderer() { return renderer_; }
  Canvas2D& canvas() { return renderer_.canvas(); }
  // Pixel size of the frame being drawn.
  int frameWidth() const { return frameW_; }
  int frameHeight() const { return frameH_; }
  // Extra 2D drawing after the UI (debug overlays, tests).
  std::vector<std::function<void(Canvas2D&)>> overlays;
  // The frame profiler's figures over the game (F3 toggles it).
  bool profilerShown() const { return profilerShown_; }
  void showProfiler(bool on) { profilerShown_ = on; }

  // Off while the window is minimised or hidden: nothing is drawn (the game still runs).
  void setDrawing(bool on) { drawing_ = on; }
  bool drawing() const { return drawing_; }
  // A drawn frame took `busy` seconds of work against the display's frame time `budget` (seconds):
  // what the Auto resolution steers by.
  void frameWork(double now, double busy, double budget);
  float sceneScale() const;  // the 3D scene's scale the next frame is drawn at

  void afterLateFrame(Engine& e) override;
  void render(Engine& e) override;
  FrameStage renderStage() const override { return FrameStage::Count; }  // times its passes
  void sceneLoaded(Engine& e, Scene& s) override;

 private:
  TextureId textureFor(const std::string& name);
  TextureId contactShadow();
  void submitRenderers();
  void submitVehicles(float dt);
  void addVisibleCameras();
  LightSource stillness(Light& light);
  // Without a shadow map a vehicle would seem to float: a soft patch of shade sits under its body.
  void submitContactShadow(const Mat4& model, Vec3 footprint);
  void drawProfiler(Engine& e, Canvas2D& c);

  Renderer renderer_;
  bool frameBegun_ = false;
  bool drawing_ = true;
  DynamicResolution resolution_;
  int frameW_ = 0, frameH_ = 0;
  std::map<std::string, TextureId> textures_;
  TextureId contactShadow_;
  std::map<std::string, bool> warned_;
  bool profilerShown_ = false;
  std::vector<std::string> profilerLines_;  // refreshed a few times a second, so they can be read
  double profilerRefreshAt_ = 0;
  // Frames since the renderer last made something (or the scene loaded); see render().
  uint64_t resourcesSeen_ = 0;
  int quietFrames_ = 0;
};

// A camera that clears the whole window to the sky: what cameras below it drew is never seen.
bool coversWindow(const CameraView& view);

// Adds the render system (needs a current GL context); null with one log line if GL is unusable.
RenderSystem* installRenderSystem(Engine& e);

}  // namespace pf
