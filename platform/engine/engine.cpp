#include "platform/engine/engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <malloc.h>

#include "platform/engine/clip_player.h"
#include "platform/engine/registry.h"
#include "platform/engine/scene_loader.h"
#include "platform/misc/log.h"
#include "platform/store/prefs.h"

namespace pf {

namespace {
Engine* g_current = nullptr;
constexpr double kMaxFrameDt = 1.0 / 3.0;  // a stall must not turn into one giant step

// Where the game's content is, first found of: PC_CONTENT_DIR in the environment; beside the
// executable as installed (<prefix>/bin/parking with <prefix>/share/parking-challenge); the source
// tree a test names (PC_SOURCE_DIR in the environment); the folder this build was configured
// with (a developer build, PC_CONTENT_DIR); ./content.
std::string defaultContentDir() {
  namespace fs = std::filesystem;
  auto usable = [](const fs::path& dir) {
    std::error_code ec;
    return fs::is_directory(dir / "scenes", ec);
  };
  if (const char* env = std::getenv("PC_CONTENT_DIR")) return env;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    fs::path installed = exe.parent_path().parent_path() / "share" / "parking-challenge";
    if (usable(installed)) return installed.string();
  }
  if (const char* src = std::getenv("PC_SOURCE_DIR")) return std::string(src) + "/content";
#ifdef PC_CONTENT_DIR
  if (usable(PC_CONTENT_DIR)) return PC_CONTENT_DIR;
#endif
  return "content";
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Scene
Scene::~Scene() {
  // Objects of a scene that never went live (or already unloaded) need no hooks.
  roots_.clear();
}

SceneObject* Scene::createRoot(std::string name) {
  auto o = std::make_unique<SceneObject>(std::move(name));
  SceneObject* raw = o.get();
  adoptRoot(std::move(o));
  return raw;
}

void Scene::adoptRoot(std::unique_ptr<SceneObject> obj) {
  SceneObject* raw = obj.get();
  raw->parent_ = nullptr;
  raw->setSceneRecursive(this);
  roots_.push_back(std::move(obj));
  raw->refreshActive(true, live_);
  if (Engine* e = Engine::currentPtr()) e->structureChanged();
}

std::unique_ptr<SceneObject> Scene::releaseRoot(SceneObject* obj) {
  auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& r) { return r.get() == obj; });
  if (it == roots_.end()) return nullptr;
  auto o = std::move(*it);
  roots_.erase(it);
  return o;
}

SceneObject* Scene::find(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (auto& r : roots_)
    if (!r->destroyed() && r->name() == first)
      return slash == std::string_view::npos ? r.get() : r->find(path.substr(slash + 1));
  return nullptr;
}

size_t Scene::objectCount() const {
  size_t n = 0;
  std::vector<const SceneObject*> stack;
  for (auto& r : roots_) stack.push_back(r.get());
  while (!stack.empty()) {
    const SceneObject* o = stack.back();
    stack.pop_back();
    ++n;
    for (auto& c : o->children()) stack.push_back(c.get());
  }
  return n;
}

// --------------------------------------------------------------------------------------------
// Engine
Engine::Engine(EngineOptions opts) : opts_(std::move(opts)) {
  if (g_current) Log::warning("A second engine was created; the newest one is current");
  g_current = this;
  if (opts_.contentDir.empty()) opts_.contentDir = defaultContentDir();
  if (opts_.dataDir.empty()) opts_.dataDir = Prefs::defaultDataDir();
  if (opts_.inMemoryPrefs)
    Prefs::openInMemory();
  else
    Prefs::open(opts_.dataDir);
  scene_ = std::make_unique<Scene>("");
  scene_->live_ = true;
  persistent_ = std::make_unique<Scene>("(persistent)");
  persistent_->live_ = true;
  // Clip animations are part of every frame (phase 8), whatever else is installed.
  addSystem(std::make_unique<ClipSystem>());
}

Engine::~Engine() {
  // Tear down with hooks so engine parts (physics bodies, sounds) let go of their resources.
  for (Scene* s : {scene_.get(), persistent_.get()}) {
    for (auto& sys : systems_) sys->sceneUnloading(*this, *s);
    for (auto& r : s->roots_) r->markDestroyed();
  }
  for (auto& s : seqs_) dropSequence(*s);
  seqs_.clear();
  scene_.reset();
  persistent_.reset();
  deadObjects_.clear();
  deadBehaviours_.clear();
  systems_.clear();
  Prefs::flush();  // what the destroy hooks stored, and a run that ends within a frame
  if (g_current == this) g_current = nullptr;
}

Engine& Engine::current() {
  // Kept in release builds too: the alternative is a null dereference somewhere in a hook.
  if (!g_current) {
    std::fputs(
        "Engine::current() called with no engine alive: create a pf::Engine before using scene "
        "objects, behaviours or their timed calls\n",
        stderr);
    std::abort();
  }
  return *g_current;
}
Engine* Engine::currentPtr() { return g_current; }

void Engine::setTimeScale(float s) {
  if (!(s >= 0)) {
    Log::warning("Time scale must not be negative; kept " + std::to_string(timeScale_));
    return;
  }
  timeScale_ = s;
}

void Engine::setFixedDeltaTime(float dt) {
  // A zero step would spin forever; keep a sane floor.
  fixedDt_ = std::max(dt, 0.0001f);
}

// The frame, phase by phase. Every timing rule the game relies on is decided here.
void Engine::step(double realDt) {
  ++frame_;
  stepping_ = true;
  profiler_.beginFrame();
  using Stage = FrameStage;
  {
    // 1. Input edges for this frame and the clocks. The scale is read once, now.
    FrameProfiler::Scope timed(profiler_, Stage::Input);
    input_.beginFrame();
    realDt_ = std::max(0.0, realDt);
    frameDt_ = timeHeld_ ? 0.0 : std::min(realDt_, kMaxFrameDt) * timeScale_;
    time_ += frameDt_;
    realTime_ += realDt_;
    for (auto& s : systems_) s->beginFrame(*this);

    // 2. Callbacks posted by other threads (ad layers).
    std::vector<std::function<void()>> posted;
    {
      std::lock_guard lock(postMutex_);
      posted.swap(posted_);
    }
    for (auto& fn : posted) fn();
  }

  {
    // 3. Start hooks; starts queued while this pass runs run in the same pass.
    FrameProfiler::Scope timed(profiler_, Stage::Behaviours);
    runStartPass();
  }

  {
    // 4. Physics in fixed steps of scaled time; contact hooks are delivered by the physics system
    //    after each step, never while the solver iterates.
    FrameProfiler::Scope timed(profiler_, Stage::Physics);
    runFixedSteps();
  }

  {
    FrameProfiler::Scope timed(profiler_, Stage::Behaviours);
    // 5. Pointer and click dispatch.
    for (auto& s : systems_) s->dispatchUi(*this);

    // 6. Frame hooks.
    runFrameHooks(false);

    // 7. Timed calls that are due, then sequences whose wait is over. A call scheduled now with
    //    delay 0 waits for the next frame, so it never runs inside the hook that scheduled it.
    runTimedCalls();
    resumeSequences();

    // 8. Clip animations and tweens.
    for (auto& s : systems_) s->afterTimedWork(*this);

    // 9. Late frame hooks: they see everything the frame did (HUD, follow cameras).
    runFrameHooks(true);
    for (auto& s : systems_) s->afterLateFrame(*this);
  }

  // 10. Draw (headless runs still lay out the UI inside the UI system). The renderer reports its
  //     own passes (shadow, scene, canvas) to the profiler.
  for (auto& s : systems_) {
    FrameStage stage = s->renderStage();
    if (stage == FrameStage::Count) {
      s->render(*this);
    } else {
      FrameProfiler::Scope timed(profiler_, stage);
      s->render(*this);
    }
  }

  // 11. Free what was destroyed, then swap scenes if a load is due. Destroys go last because a hook
  //     that destroys an object expects it gone at the end of this frame, not in another's hook.
  FrameProfiler::Scope timed(profiler_, Stage::Behaviours);
  finishFrame();

  // 12. Preferences changed during the frame reach the disk once, in one write (a frame that
  //     stores several keys, or the same key many times, costs one file write).
  Prefs::flush();
  stepping_ = false;
}

void Engine::redraw() {
  for (auto& s : systems_) s->afterLateFrame(*this);
  for (auto& s : systems_) s->render(*this);
}

void Engine::queueStart(Behaviour* b) {
  if (b->startQueued_ || b->started_) return;
  b->startQueued_ = true;
  startQueue_.push_back(b);
}

void Engine::runStartPass() {
  // Stable: start priority first (stores and catalogues), then the order they became active,
  // which is hierarchy pre-order within one activation.
  for (int guard = 0; guard < 1000 && !startQueue_.empty(); ++guard) {
    std::vector<Ref<Behaviour>> batch;
    batch.swap(startQueue_);
    std::stable_sort(
        batch.begin(), batch.end(), [](const Ref<Behaviour>& a, const Ref<Behaviour>& b) {
          int pa = a ? a->classInfo().startPriority : 0, pb = b ? b->classInfo().startPriority : 0;
          return pa < pb;
        });
    for (auto& r : batch) {
      Behaviour* b = r.get();
      if (!b) continue;
      b->startQueued_ = false;
      if (b->started_) continue;
      if (!b->isActiveAndEnabled()) continue;  // re-queued by its next enable
      b->started_ = true;
      b->onStart();
    }
  }
}

void Engine::runFixedSteps() {
  fixedAcc_ += frameDt_;
  int steps = 0;
  while (fixedAcc_ >= fixedDt_ && steps < maxFixedStepsPerFrame) {
    for (auto& s : systems_) s->fixedStep(*this, fixedDt_);
    fixedAcc_ -= fixedDt_;
    ++steps;
  }
  if (steps == maxFixedStepsPerFrame) fixedAcc_ = std::min<double>(fixedAcc_, fixedDt_);
}

void Engine::rebuildHookList() {
  frameList_.clear();
  lateList_.clear();
  std::vector<SceneObject*> stack;
  for (Scene* s : {persistent_.get(), scene_.get()}) {
    for (auto it = s->roots_.rbegin(); it != s->roots_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
      SceneObject* o = stack.back();
      stack.pop_back();
      if (!o->activeInHierarchy()) continue;
      for (auto& b : o->behaviours_)
        if (!b->removed_) {
          if (!b->noFrameHook_) frameList_.push_back(b.get());
          if (!b->noLateHook_) lateList_.push_back(b.get());
        }
      for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
        stack.push_back(it->get());
    }
  }
  structureDirty_ = false;
}

void Engine::runFrameHooks(bool late) {
  if (structureDirty_) rebuildHookList();
  // The list as it stands now is the pass: it is only rebuilt at the start of a pass, so objects
  // activated during the pass get their first frame hook next frame (after their start), and
  // objects deactivated during the pass are skipped. Memory of destroyed ones stays until the end
  // of the frame, so the pointers are safe to test. No copy: the pass walks the list in place.
  const std::vector<Behaviour*>& list = late ? lateList_ : frameList_;
  const size_t n = list.size();
  constexpr size_t kAhead = 32;  // behaviours live apart in memory: fetch a few ahead of the walk
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) __builtin_prefetch(list[i + kAhead]);
    Behaviour* b = list[i];
    // enableFired_ is "active and enabled" as the hooks saw it, kept on the behaviour itself: one
    // memory read per behaviour instead of a walk to its object.
    if (!b->started_ || !b->enableFired_) continue;
    if (late)
      b->onLateFrame();
    else
      b->onFrame();
  }
}

void Engine::scheduleCall(Behaviour* b, std::string_view op, double delay, double interval,
                          bool repeating) {
  if (!b->classInfo().op(op)) {
    Log::error("Timed call to unknown operation '" + std::string(op) + "' on " +
               b->classInfo().name);
    return;
  }
  calls_.push_back({b, std::string(op), time_ + std::max(0.0, delay), std::max(0.0, interval),
                    repeating, callOrder_++});
}

void Engine::cancelCalls(Behaviour* b) {
  for (auto& c : calls_)
    if (c.target.get() == b) c.dead = true;
}

bool Engine::hasPendingCalls(const Behaviour* b, std::string_view op) const {
  for (auto& c : calls_)
    if (!c.dead && c.target.get() == b && (op.empty() || c.op == op)) return true;
  return false;
}

void Engine::runTimedCalls() {
  uint64_t orderLimit = callOrder_;  // calls scheduled during this pass wait for the next frame
  std::vector<size_t> due;
  for (size_t i = 0; i < calls_.size(); ++i)
    if (!calls_[i].dead && calls_[i].order < orderLimit && calls_[i].due <= time_ + 1e-9)
      due.push_back(i);
  std::sort(due.begin(), due.end(), [&](size_t a, size_t b) {
    if (calls_[a].due != calls_[b].due) return calls_[a].due < calls_[b].due;
    return calls_[a].order < calls_[b].order;
  });
  // Copy what we need: a call may schedule more calls (calls_ grows) while we run.
  struct Due {
    size_t index;
    Ref<Behaviour> target;
    std::string op;
  };
  std::vector<Due> run;
  for (size_t i : due) run.push_back({i, calls_[i].target, calls_[i].op});
  for (auto& d : run) {
    TimedCall& c = calls_[d.index];
    if (c.dead) continue;  // cancelled by an earlier call of this pass
    if (c.repeating) {
      c.due += c.interval > 0 ? c.interval : fixedDt_;  // next due keeps the rhythm, no drift
    } else {
      c.dead = true;
    }
    Behaviour* b = d.target.get();
    if (!b) {
      calls_[d.index].dead = true;
      continue;
    }
    if (const OpInfo* o = b->classInfo().op(d.op)) o->call(*b, Arg{});
  }
  std::erase_if(calls_, [](const TimedCall& c) { return c.dead || !c.target; });
}

void WaitAwaiter::await_suspend(Sequence::Handle h) const noexcept {
  Engine* e = Engine::currentPtr();
  auto& w = h.promise().wait;
  w.kind = kind;
  w.frame = e ? e->frameCount() : 0;
  w.until =
      kind == WaitKind::Real ? (e ? e->realTime() : 0) + seconds : (e ? e->time() : 0) + seconds;
}

void Engine::startSequence(Behaviour* b, Sequence seq) {
  if (!b->objectPtr() || !b->object().activeInHierarchy()) {
    Log::warning("Sequence not started: " +
                 (b->objectPtr() ? b->object().path() : std::string("?")) + " is inactive");
    return;
  }
  auto st = std::make_unique<SeqState>();
  st->owner = b;
  st->h = seq.release();
  SeqState* raw = st.get();
  seqs_.push_back(std::move(st));
  // The first step runs inside the start call.
  raw->running = true;
  raw->h.resume();
  raw->running = false;
  if (raw->h.done() || raw->cancelled) dropSequence(*raw);
}

void Engine::dropSequence(SeqState& s) {
  s.cancelled = true;
  if (s.h && !s.running) {
    s.h.destroy();
    s.h = {};
  }
}

void Engine::stopSequences(Behaviour* b) {
  for (auto& s : seqs_)
    if (s->h && s->owner.get() == b) dropSequence(*s);
}

int Engine::runningSequences(const Behaviour* b) const {
  int n = 0;
  for (auto& s : seqs_) n += (s->h && !s->cancelled && s->owner.get() == b);
  return n;
}

void Engine::resumeSequences() {
  size_t n = seqs_.size();  // sequences started during this pass already ran their first step
  for (size_t i = 0; i < n; ++i) {
    SeqState* s = seqs_[i].get();
    if (!s->h || s->cancelled) continue;
    Behaviour* owner = s->owner.get();
    if (!owner || !owner->object().activeInHierarchy()) {
      dropSequence(*s);
      continue;
    }
    const WaitState& w = s->h.promise().wait;
    if (frame_ <= w.frame) continue;  // a wait always ends in a later frame
    bool over = w.kind == WaitKind::None || w.kind == WaitKind::NextFrame ||
                (w.kind == WaitKind::Scaled && time_ + 1e-9 >= w.until) ||
                (w.kind == WaitKind::Real && realTime_ + 1e-9 >= w.until);
    if (!over) continue;
    s->running = true;
    s->h.resume();
    s->running = false;
    if (s->h.done() || s->cancelled) dropSequence(*s);
  }
  std::erase_if(seqs_, [](const std::unique_ptr<SeqState>& s) { return !s->h; });
}

void Engine::retire(std::unique_ptr<SceneObject> obj) { deadObjects_.push_back(std::move(obj)); }
void Engine::retire(std::unique_ptr<Behaviour> b) { deadBehaviours_.push_back(std::move(b)); }

SceneObject* Engine::createObject(std::string name) { return scene_->createRoot(std::move(name)); }

void Engine::destroy(SceneObject* obj) {
  if (!obj || obj->destroyed()) return;
  obj->markDestroyed();
  std::unique_ptr<SceneObject> owned;
  if (SceneObject* p = obj->parent()) {
    auto& sib = p->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [&](auto& c) { return c.get() == obj; });
    if (it != sib.end()) {
      owned = std::move(*it);
      sib.erase(it);
    }
  } else if (obj->scene()) {
    owned = obj->scene()->releaseRoot(obj);
  }
  if (owned) retire(std::move(owned));
  structureDirty_ = true;
}

void Engine::markPersistent(SceneObject* obj) {
  if (!obj) return;
  SceneObject* root = obj->root();
  if (root->persistent_) return;
  root->persistent_ = true;
  if (root->scene() == persistent_.get()) return;
  if (auto owned = root->scene() ? root->scene()->releaseRoot(root) : nullptr) {
    root->setSceneRecursive(persistent_.get());
    persistent_->roots_.push_back(std::move(owned));
  }
  structureDirty_ = true;
}

SceneObject* Engine::find(std::string_view path) const {
  if (SceneObject* o = scene_->find(path)) return o;
  return persistent_->find(path);
}

bool Engine::scriptClick(std::string_view path) {
  for (auto& s : systems_)
    if (s->scriptClick(*this, path)) return true;
  return false;
}

void Engine::post(std::function<void()> fn) {
  std::lock_guard lock(postMutex_);
  posted_.push_back(std::move(fn));
}

void Engine::openLink(std::string_view url) {
  links_.emplace_back(url);
  Log::info("Open link: " + std::string(url));
  bool web = url.starts_with("https://") || url.starts_with("http://");
  if (web && linkOpener)
    linkOpener(std::string(url));
  else
    Log::info("No opener for this link here");
}

// --------------------------------------------------------------------------------------------
// scenes
void Engine::registerScene(std::string name, SceneSource src) {
  for (auto& s : sources_)
    if (s.first == name) {
      s.second = std::move(src);
      return;
    }
  sources_.emplace_back(std::move(name), std::move(src));
}

bool Engine::hasScene(std::string_view name) const {
  for (auto& s : sources_)
    if (s.first == name) return true;
  return false;
}

std::unique_ptr<SceneBuilder> Engine::makeBuilder(std::string_view name) {
  for (auto& s : sources_)
    if (s.first == name)
      return std::make_unique<SceneBuilder>(std::string(name), s.second, opts_.contentDir);
  Log::error("Scene '" + std::string(name) + "' is not registered");
  return nullptr;
}

void Engine::reportRefused(std::string firstError) {
  if (refused_.empty()) refused_ = firstError.empty() ? "content refused" : std::move(firstError);
}

// A scene that was asked for but refused: its first error is this run's refusal.
static void noteRefused(Engine& e, std::string_view name, const SceneBuilder* b) {
  if (b && !b->errors().empty())
    e.reportRefused(b->errors().front());
  else
    e.reportRefused("Scene '" + std::string(name) + "' could not be loaded");
}

bool Engine::openScene(std::string_view name) {
  auto b = makeBuilder(name);
  if (!b) {
    noteRefused(*this, name, nullptr);
    return false;
  }
  auto scene = b->buildAll();
  if (!scene) {
    noteRefused(*this, name, b.get());
    return false;
  }
  swapTo(std::move(scene));
  return true;
}

void Engine::loadScene(std::string_view name) {
  if (!pendingLoad_.empty() && pendingLoad_ != name)
    Log::warning("Scene load '" + pendingLoad_ + "' replaced by '" + std::string(name) + "'");
  pendingLoad_ = name;
}

std::shared_ptr<SceneLoad> Engine::loadSceneAsync(std::string_view name) {
  auto op = std::make_shared<SceneLoad>();
  op->name_ = name;
  op->builder_ = makeBuilder(name);
  if (!op->builder_) {
    op->failed_ = true;
    noteRefused(*this, name, nullptr);
    return op;
  }
  if (asyncLoad_) Log::warning("Background load of '" + asyncLoad_->name_ + "' replaced");
  asyncLoad_ = op;
  return op;
}

void Engine::swapTo(std::unique_ptr<Scene> next) {
  // Old scene: disable and destroy hooks once each, with engine parts told first.
  for (auto& sys : systems_) sys->sceneUnloading(*this, *scene_);
  for (auto& r : scene_->roots_) r->markDestroyed();
  std::unique_ptr<Scene> old = std::move(scene_);
  for (auto& s : seqs_)
    if (!s->owner) dropSequence(*s);
  std::erase_if(seqs_, [](const std::unique_ptr<SeqState>& s) { return !s->h; });
  std::erase_if(calls_, [](const TimedCall& c) { return !c.target; });
  std::erase_if(startQueue_, [](const Ref<Behaviour>& r) { return !r; });

  scene_ = std::move(next);
  scene_->live_ = true;
  structureDirty_ = true;
  old.reset();
  // New scene: creation and enable hooks now, in hierarchy order; starts run in the next frame's
  // start pass, before the scene is first drawn.
  // Every object is active before the first creation hook, so a controller's creation hook finds
  // what comes later in the scene (the play controller looks up the heads-up display).
  for (auto& r : scene_->roots_) r->markActiveTree(true);
  for (size_t i = 0; i < scene_->roots_.size(); ++i)
    if (scene_->roots_[i]->activeInHierarchy()) scene_->roots_[i]->runActivationHooks();
  for (auto& sys : systems_) sys->sceneLoaded(*this, *scene_);
  // Reading a scene's data and dropping the last one leave freed holes all through the heap, which
  // the allocator keeps unless asked: hand the whole free pages back now, once per load.
  malloc_trim(0);
  Log::info("Scene loaded: " + scene_->name());
}

void Engine::finishFrame() {
  // Sweep removed behaviours off the live objects that lost some this frame (an object destroyed
  // since goes whole, with its behaviours; its handle reads empty).
  for (Ref<SceneObject>& r : sweep_) {
    SceneObject* o = r.get();
    if (!o) continue;
    auto& bs = o->behaviours_;
    for (auto& b : bs)
      if (b && b->removed_) deadBehaviours_.push_back(std::move(b));
    std::erase_if(bs, [](const std::unique_ptr<Behaviour>& b) { return !b; });
  }
  sweep_.clear();
  std::erase_if(calls_, [](const TimedCall& c) { return c.dead || !c.target; });
  deadObjects_.clear();
  deadBehaviours_.clear();
  for (auto& s : systems_) s->endFrame(*this);

  // Background load: build a slice of the scene each frame; report 0.9 for at least one frame
  // before the swap.
  if (asyncLoad_) {
    auto op = asyncLoad_;
    if (!op->readyToSwap_) {
      bool finished = op->builder_->buildSome(25);
      // The share built can dip when a node expands into many children; the bar never goes back.
      op->progress_ = std::max(op->progress_, 0.9f * op->builder_->fraction());
      if (op->builder_->failed()) {
        op->failed_ = true;
        noteRefused(*this, op->name_, op->builder_.get());
        asyncLoad_.reset();
      } else if (finished) {
        op->progress_ = 0.9f;
        op->readyToSwap_ = true;
      }
    } else if (!op->held_) {
      auto scene = op->builder_->finish();
      asyncLoad_.reset();
      if (!scene) {
        op->failed_ = true;
        noteRefused(*this, op->name_, op->builder_.get());
      } else {
        pendingLoad_.clear();
        swapTo(std::move(scene));
        op->done_ = true;
      }
    }
  }
  if (!pendingLoad_.empty()) {
    std::string name = std::move(pendingLoad_);
    pendingLoad_.clear();
    auto b = makeBuilder(name);
    auto scene = b ? b->buildAll() : nullptr;
    if (scene)
      swapTo(std::move(scene));
    else
      noteRefused(*this, name, b.get());
  }
}

}  // namespace pf
