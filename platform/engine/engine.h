// The engine: scenes, the frame loop, time, timed calls, sequences, input and engine systems.
//
// Sections: Scene | EngineSystem | SceneLoad | Engine
//
// One Engine exists at a time (Engine::current()); behaviours reach it through that accessor.
// The frame order lives in one function, Engine::step(); read it before changing any timing rule.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/engine/input.h"
#include "platform/engine/object.h"
#include "platform/engine/profiler.h"
#include "platform/engine/sequence.h"

namespace pf {

class SceneBuilder;

// --------------------------------------------------------------------------------------------
// Scene
class Scene {
 public:
  explicit Scene(std::string name) : name_(std::move(name)) {}
  ~Scene();
  const std::string& name() const { return name_; }
  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
  SceneObject* createRoot(std::string name);
  void adoptRoot(std::unique_ptr<SceneObject> obj);
  std::unique_ptr<SceneObject> releaseRoot(SceneObject* obj);
  // "/Root/Child" (leading slash optional) among this scene's roots.
  SceneObject* find(std::string_view path) const;
  bool live() const { return live_; }
  size_t objectCount() const;

 private:
  friend class Engine;
  friend class SceneObject;
  std::string name_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
  bool live_ = false;  // the loaded scene (or the persistent set): its objects can be active
};

// -------------------------------------------------------------------------------------
// EngineSystem Engine parts outside the object model (physics, UI, rendering, audio) plug into the
// frame here.
class Engine;
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void beginFrame(Engine&) {}               // after input is sampled
  virtual void fixedStep(Engine&, float /*dt*/) {}  // physics; deliver contact hooks inside
  virtual void dispatchUi(Engine&) {}               // pointer and click dispatch
  virtual void afterTimedWork(Engine&) {}           // clip animations, tweens
  virtual void afterLateFrame(Engine&) {}           // sync cameras, sound listener
  virtual void render(Engine&) {}
  // The profiler stage the render phase of this system counts in; Count: it reports its own.
  virtual FrameStage renderStage() const { return FrameStage::Scene; }
  virtual void endFrame(Engine&) {}                // after destroys are freed
  virtual void sceneUnloading(Engine&, Scene&) {}  // before the old scene's objects are destroyed
  virtual void sceneLoaded(Engine&, Scene&) {}     // after the new scene's creation hooks
  // Headless scripts click UI controls by object path; the UI system answers.
  virtual bool scriptClick(Engine&, std::string_view /*path*/) { return false; }
};

// ----------------------------------------------------------------------------------------
// SceneLoad A background load: progress runs 0..0.9 while the scene is built over several frames,
// stays at 0.9 for at least one frame, and isDone() turns true once the new scene has replaced the
// old one. A load held (holdSwap) stays at 0.9, built and waiting, until it is let go.
class SceneLoad {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool failed() const { return failed_; }
  const std::string& sceneName() const { return name_; }
  void holdSwap(bool held) { held_ = held; }

 private:
  friend class Engine;
  std::string name_;
  float progress_ = 0;
  bool done_ = false;
  bool failed_ = false;
  bool readyToSwap_ = false;
  bool held_ = false;
  int framesAtReady_ = 0;
  std::unique_ptr<SceneBuilder> builder_;
};

// A scene's source: a JSON file under the content folder, or code that fills the scene (tests).
struct SceneSource {
  std::string file;                   // relative to the content folder
  std::function<void(Scene&)> build;  // alternative to file
};

struct EngineOptions {
  std::string contentDir;      // "" = found as engine.cpp's defaultContentDir says
  std::string dataDir;         // persistent data folder; "" = the XDG default
  bool inMemoryPrefs = false;  // tests: keep preferences in memory only
};

// -------------------------------------------------------------------------------------------
// Engine
class Engine {
 public:
  explicit Engine(EngineOptions opts = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  // The running engine; asserts when there is none (a behaviour used outside an engine's life).
  static Engine& current();
  static Engine* currentPtr();  // null when no engine exists

  // --- tuning: plain fields, set before or between frames
  int maxFixedStepsPerFrame = 64;  // physics steps spent per frame at most; the rest is dropped
  bool headless = true;            // no window: render passes are skipped, layout still runs

  // One frame; realDt is the real time since the last frame in seconds.
  void step(double realDt);
  uint64_t frameCount() const { return frame_; }
  // Draws the scene as it stands without advancing anything: no clock, hook, timed call or frame
  // count moves (a paused replay between two of its recorded frames).
  void redraw();
  // Inside step() (false between frames, where scripts and tests act).
  bool stepping() const { return stepping_; }

  // --- time
  float frameTime() const { return float(frameDt_); }
  float realFrameTime() const { return float(realDt_); }
  double time() const { return time_; }
  double realTime() const { return realTime_; }
  float timeScale() const { return timeScale_; }
  void setTimeScale(float s);
  // Holds scaled time still on top of the time scale, which the game keeps setting as it likes
  // (a full-screen ad holds the level under it: physics, countdowns and scaled timed calls stop;
  // the game's own pause and slow motion are untouched and go on when the hold ends).
  void holdTime(bool held) { timeHeld_ = held; }
  bool timeHeld() const { return timeHeld_; }
  float fixedDeltaTime() const { return fixedDt_; }
  void setFixedDeltaTime(float dt);
  // Scaled time waiting for the next physics step. A run replay puts back the phase its level
  // started with, so the steps fall on the same frames.
  double fixedStepPhase() const { return fixedAcc_; }
  void setFixedStepPhase(double t) { fixedAcc_ = t; }

  Input& input() { return input_; }

  // --- scenes
  void registerScene(std::string name, SceneSource src);
  bool hasScene(std::string_view name) const;
  // Builds and opens a scene right now (the first scene of a run, tests). Returns false if refused.
  bool openScene(std::string_view name);
  // Loads at the end of this frame. The last request of a frame wins.
  void loadScene(std::string_view name);
  std::shared_ptr<SceneLoad> loadSceneAsync(std::string_view name);
  Scene& scene() { return *scene_; }
  Scene& persistentScene() { return *persistent_; }
  const std::string& contentDir() const { return opts_.contentDir; }
  const std::string& dataDir() const { return opts_.dataDir; }

  // --- objects
  SceneObject* createObject(std::string name);  // a new root of the loaded scene
  void destroy(SceneObject* obj);
  void markPersistent(SceneObject* obj);           // its root survives scene loads
  SceneObject* find(std::string_view path) const;  // loaded scene, then persistent set
  template <class T>
  T* findObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> findObjectsOfType(bool includeInactive = false) const;

  // --- systems
  template <class S>
  S* addSystem(std::unique_ptr<S> s) {
    S* raw = s.get();
    systems_.push_back(std::move(s));
    return raw;
  }
  template <class S>
  S* system() const {
    for (auto& s : systems_)
      if (auto* p = dynamic_cast<S*>(s.get())) return p;
    return nullptr;
  }
  const std::vector<std::unique_ptr<EngineSystem>>& systems() const { return systems_; }
  bool scriptClick(std::string_view path);

  // --- main-thread queue (thread-safe); drained at the start of each frame
  void post(std::function<void()> fn);

  // --- app
  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // Logs the link; a web link (http or https) also goes to linkOpener when one is set (the
  // desktop's opener in a windowed run). Other schemes (a phone store's) are only logged.
  void openLink(std::string_view url);
  std::function<void(const std::string&)> linkOpener;
  const std::vector<std::string>& openedLinks() const { return links_; }

  // --- diagnostics
  size_t pendingCallCount() const { return calls_.size(); }
  // Time per stage of each frame (the F3 overlay and the frame benchmark read it).
  FrameProfiler& profiler() { return profiler_; }
  // Content this run could not use: a refused scene, or a chosen level that failed to load (the
  // game reports those). The first one's first error is kept; "" while all went well. Headless
  // runs end on it.
  void reportRefused(std::string firstError);
  const std::string& refusedContent() const { return refused_; }

 private:
  // The object model reports to the engine through these; game code goes through SceneObject and
  // Behaviour (setActive, callLater, startSequence...).
  friend class Scene;
  friend class SceneObject;
  friend class Behaviour;
  void structureChanged() { structureDirty_ = true; }
  // A behaviour was removed from a live object: its memory leaves the object at the end of frame.
  void behaviourRemoved(SceneObject* o) { sweep_.push_back(o); }
  void queueStart(Behaviour* b);
  void scheduleCall(Behaviour* b, std::string_view op, double delay, double interval,
                    bool repeating);
  void cancelCalls(Behaviour* b);
  bool hasPendingCalls(const Behaviour* b, std::string_view op) const;
  void startSequence(Behaviour* b, Sequence seq);
  void stopSequences(Behaviour* b);
  int runningSequences(const Behaviour* b) const;
  void retire(std::unique_ptr<SceneObject> obj);
  void retire(std::unique_ptr<Behaviour> b);

  struct TimedCall {
    Ref<Behaviour> target;
    std::string op;
    double due;
    double interval;
    bool repeating;
    uint64_t order;
    bool dead = false;
  };
  struct SeqState {
    Ref<Behaviour> owner;
    Sequence::Handle h;
    bool running = false;
    bool cancelled = false;
  };

  void runStartPass();
  void runFixedSteps();
  void runFrameHooks(bool late);
  void runTimedCalls();
  void resumeSequences();
  void finishFrame();
  void rebuildHookList();
  void swapTo(std::unique_ptr<Scene> next);
  void dropSequence(SeqState& s);
  std::unique_ptr<SceneBuilder> makeBuilder(std::string_view name);

  EngineOptions opts_;
  Input input_;
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<Scene> persistent_;
  std::vector<std::pair<std::string, SceneSource>> sources_;
  std::string pendingLoad_;
  std::shared_ptr<SceneLoad> asyncLoad_;

  uint64_t frame_ = 0;
  bool stepping_ = false;
  double frameDt_ = 0, realDt_ = 0, time_ = 0, realTime_ = 0, fixedAcc_ = 0;
  float timeScale_ = 1, fixedDt_ = 0.02f;
  bool timeHeld_ = false;

  std::vector<Ref<Behaviour>> startQueue_;
  // Behaviours of active objects in hierarchy order, those with a frame hook and those with a late
  // frame hook: rebuilt when the tree or a behaviour's hooks change, walked in place.
  std::vector<Behaviour*> frameList_, lateList_;
  std::vector<Ref<SceneObject>> sweep_;  // objects with removed behaviours this frame
  bool structureDirty_ = true;
  std::vector<TimedCall> calls_;
  uint64_t callOrder_ = 0;
  std::vector<std::unique_ptr<SeqState>> seqs_;
  std::vector<std::unique_ptr<SceneObject>> deadObjects_;
  std::vector<std::unique_ptr<Behaviour>> deadBehaviours_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;

  std::mutex postMutex_;
  std::vector<std::function<void()>> posted_;
  bool quitRequested_ = false;
  std::vector<std::string> links_;
  FrameProfiler profiler_;
  std::string refused_;
};

template <class T>
T* Engine::findObjectOfType(bool includeInactive) const {
  for (Scene* s : {scene_.get(), persistent_.get()})
    if (s)
      for (auto& r : s->roots())
        if (T* t = r->getInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Engine::findObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (Scene* s : {scene_.get(), persistent_.get()})
    if (s)
      for (auto& r : s->roots()) {
        auto part = r->getAllInChildren<T>(includeInactive);
        out.insert(out.end(), part.begin(), part.end());
      }
  return out;
}

// Scene-wide accessor for the game's singletons: the cached instance if its object still exists,
// else one found in the loaded scenes, else a new object with the given name carrying a new one.
template <class T>
T* sceneInstance(Ref<T>& cache, const char* objectName) {
  if (T* p = cache.get()) return p;
  Engine& e = Engine::current();
  T* found = e.findObjectOfType<T>();
  if (!found) found = e.createObject(objectName)->template addBehaviour<T>();
  cache = found;
  return found;
}

}  // namespace pf
