#include "game/play/InstantReplay.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "game/economy/EconomyManager.h"
#include "game/play/CameraHandler.h"
#include "game/play/GameManager.h"
#include "game/play/LevelCompleteDialogue.h"
#include "game/play/OrbitCamera.h"
#include "game/play/ParkingProgressBar.h"
#include "game/play/ReplayViewer.h"
#include "game/play/RunPlayback.h"
#include "game/play/RunRecorder.h"
#include "platform/misc/log.h"
#include "platform/misc/random.h"
#include "platform/store/prefs.h"
#include "platform/ui/controls.h"
#include "platform/ui/ui_system.h"

namespace {

constexpr int kMaxStepsPerFrame = 8;  // 4x at 30 real frames a second, with room
// Recorded frames a viewing may jump over in one real frame while the run stood paused.
constexpr int kMaxSkipsPerFrame = 1200;
constexpr int kNormalSpeed = 2;  // index of 1x

// The orbit camera as the game's camera director left it, put back for the chase view.
struct OrbitWas {
  bool active = false;
  pf::Ref<pf::SceneObject> target;
  float distance = 0, autoTurn = 0;
};

struct Session {
  bool watching = false;
  std::optional<pf::RunRecording> run;
  // Watching the level's best run: the run the results belong to (empty when not recorded).
  bool best = false;
  std::optional<pf::RunRecording> own;
  InstantReplay::Results results;
  pf::Ref<GameManager> gm;
  std::unique_ptr<RunPlayback> playback;
  double owed = 0;  // real seconds at the chosen speed not yet played
  bool paused = false;
  int speed = kNormalSpeed;
  bool orbit = false;
  std::optional<OrbitWas> orbitWas;
  // The player's pointer on the replay's controls.
  pf::Ref<pf::Button> pressed;
  bool dragging = false;
  int dragId = 0;
  pf::Vec2 last;
};

Session& session() {
  static Session s;
  return s;
}

bool under(const pf::SceneObject* o, const pf::SceneObject* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}

// Asked for every frame of a replay: the one found is kept until it goes with its scene, instead
// of searching the whole scene each time.
ReplayViewer* viewer() {
  static pf::Ref<ReplayViewer> found;
  if (ReplayViewer* v = found.get()) return v;
  pf::Engine* e = pf::Engine::currentPtr();
  ReplayViewer* v = e ? e->findObjectOfType<ReplayViewer>(true) : nullptr;
  found = v;
  return v;
}

void refreshViewer() {
  if (ReplayViewer* v = viewer()) v->refresh();
}

OrbitCamera* orbitCamera(GameManager* gm) {
  return gm && gm->cameraHandler ? gm->cameraHandler->orbitCam.get() : nullptr;
}

// The viewer's orbit: round the replayed vehicle, turned by the player's drags only.
void placeOrbit() {
  Session& s = session();
  GameManager* gm = s.gm.get();
  OrbitCamera* cam = orbitCamera(gm);
  if (!cam || !s.orbit || !gm->vehicle) return;
  cam->object().setActive(true);
  cam->setTarget(gm->vehicle.get());
  cam->distance = 9;
  cam->autoTurnSpeed = 0;
  cam->place();
}

// Ends the viewing's hold on the game: recording, the preferences, the ads.
void endViewing() {
  Session& s = session();
  s.playback.reset();
  s.watching = false;
  s.pressed.reset();
  s.dragging = false;
  pf::Prefs::endViewing();
  RunRecorder::setEnabled(true);
}

// The player's keys and pointers this frame belong to the replay's controls.
void handleLive(pf::Engine& e, const std::vector<pf::Input::QueuedKey>& keys,
                const std::vector<pf::PointerEvent>& pointers) {
  Session& s = session();
  for (const auto& k : keys) {
    if (!k.down) continue;
    switch (k.key) {
      case pf::Key::Space:
        InstantReplay::setPaused(!s.paused);
        break;
      case pf::Key::Escape:
      case pf::Key::Backspace:
        InstantReplay::backToResults();
        return;
      case pf::Key::Left:
        InstantReplay::slower();
        break;
      case pf::Key::Right:
        InstantReplay::faster();
        break;
      case pf::Key::C:
      case pf::Key::O:
        InstantReplay::setOrbit(!s.orbit);
        break;
      default:
        break;
    }
  }
  auto* ui = e.system<pf::UiSystem>();
  ReplayViewer* v = viewer();
  // The replay's button under a pointer, if any.
  auto buttonAt = [&](pf::Vec2 px) -> pf::Button* {
    if (!ui || !v) return nullptr;
    for (pf::SceneObject* o = ui->hitTest(px); o; o = o->parent()) {
      if (!under(o, &v->object())) return nullptr;
      if (auto* b = o->get<pf::Button>(); b && b->interactable) return b;
    }
    return nullptr;
  };
  for (const pf::PointerEvent& p : pointers) {
    if (!s.watching) return;
    switch (p.kind) {
      case pf::PointerKind::Down:
        if (pf::Button* b = buttonAt(p.position)) {
          s.pressed = b;
          b->pressed = true;
        } else if (!s.dragging) {
          s.dragging = true;
          s.dragId = p.id;
          s.last = p.position;
        }
        break;
      case pf::PointerKind::Move:
        if (s.dragging && p.id == s.dragId) {
          if (OrbitCamera* cam = orbitCamera(s.gm.get()))
            cam->yaw += (p.position.x - s.last.x) * cam->dragSpeed;
          s.last = p.position;
        }
        break;
      case pf::PointerKind::Up: {
        if (s.dragging && p.id == s.dragId) s.dragging = false;
        pf::Button* b = s.pressed.get();
        s.pressed.reset();
        if (!b) break;
        b->pressed = false;
        if (buttonAt(p.position) == b) b->click();  // may end the viewing
        break;
      }
    }
  }
}

}  // namespace

bool InstantReplay::watch(const pf::RunRecording& run, const Results& shown) {
  if (run.frameTimes.empty()) {
    pf::Log::warning("Nothing to replay: the run was not recorded");
    return false;
  }
  pf::Engine& e = pf::Engine::current();
  pf::RunRecording copy = run;  // run may be the one held here
  Session& s = session();
  s = Session{};
  s.run = std::move(copy);
  startViewing(e, shown);
  return true;
}

bool InstantReplay::watchBest(const pf::RunRecording& best, const Results& shown,
                              const pf::RunRecording* resultsRun) {
  if (best.frameTimes.empty()) {
    pf::Log::warning("Nothing to replay: the best run has no frames");
    return false;
  }
  pf::Engine& e = pf::Engine::current();
  // Either may be held here.
  pf::RunRecording copy = best, own = resultsRun ? *resultsRun : pf::RunRecording{};
  Session& s = session();
  s = Session{};
  s.run = std::move(copy);
  s.best = true;
  s.own = std::move(own);
  startViewing(e, shown);
  return true;
}

void InstantReplay::startViewing(pf::Engine& e, const Results& shown) {
  Session& s = session();
  const pf::RunRecording& run = *s.run;
  s.results = shown;
  s.watching = true;
  pf::Prefs::beginViewing();
  RunRecorder::setEnabled(false);
  e.setTimeScale(1);  // as a level opens after the results' buttons
  e.loadScene("Game Play");
  pf::Log::info(std::string(s.best ? "Replay of the best run" : "Replay") + ": level " +
                std::to_string(run.level) + ", " + std::to_string(run.frameTimes.size()) +
                " frames");
}

bool InstantReplay::watching() { return session().watching; }
bool InstantReplay::playing() { return session().playback != nullptr; }
const pf::RunRecording* InstantReplay::run() { return session().run ? &*session().run : nullptr; }
const InstantReplay::Results& InstantReplay::results() { return session().results; }
const pf::RunRecording* InstantReplay::resultsRun() {
  Session& s = session();
  if (!s.best) return run();
  return s.own && !s.own->frameTimes.empty() ? &*s.own : nullptr;
}
bool InstantReplay::watchingBest() { return session().best; }

void InstantReplay::begin(pf::Engine& e, GameManager& gm) {
  Session& s = session();
  if (!s.watching || !s.run) return;
  // Exactly as the recorder found them when the level opened.
  pf::Random::seed(s.run->seed);
  e.setFixedStepPhase(s.run->stepPhase);
  s.gm = &gm;
  s.playback = std::make_unique<RunPlayback>(e, *s.run, &gm);
  if (ReplayViewer* v = viewer()) v->show(true);
}

void InstantReplay::frame(pf::Engine& e, double realDt) {
  Session& s = session();
  if (s.watching && s.playback && !s.gm) endViewing();  // the scene went away under it
  if (!s.playback) {
    e.step(realDt);
    return;
  }
  std::vector<pf::Input::QueuedKey> keys;
  std::vector<pf::PointerEvent> pointers;
  e.input().takeQueued(keys, pointers);
  handleLive(e, keys, pointers);
  if (!s.playback) {  // back at the results
    e.step(realDt);
    return;
  }

  RunPlayback& pb = *s.playback;
  if (!s.paused) s.owed += std::min(realDt, 0.25) * kSpeeds[s.speed];
  // The recorded frames now due, drawing only the last of them.
  int due = 0;
  double owed = s.owed;
  for (size_t f = pb.frame(); f < s.run->frameTimes.size() && due < kMaxStepsPerFrame; ++f) {
    // A little slack: a real 1/60 s and a recorded float 1/60 s differ in the last bits.
    if (owed + 1e-6 < s.run->frameTimes[f]) break;
    owed -= s.run->frameTimes[f];
    ++due;
  }
  if (due == kMaxStepsPerFrame) owed = std::min(owed, 0.1);  // behind: do not race to catch up
  s.owed = owed;
  GameManager* gm = s.gm.get();
  bool headless = e.headless;
  // The time the run stood paused (the pause panel, the help panel) is kept in the recording
  // and jumped in the viewing: those frames are played at once, undrawn, and owe no real time.
  int skipped = 0;
  auto skipPause = [&] {
    while (gm && gm->gamePause && !gm->pauseUpdate && !pb.done() && skipped < kMaxSkipsPerFrame) {
      e.headless = true;
      pb.beforeFrame();
      e.step(pb.frameTime());
      pb.afterFrame();
      gm = s.gm.get();
      ++skipped;
    }
  };
  skipPause();
  for (int i = 0; i < due && !pb.done() && gm && !gm->pauseUpdate; ++i) {
    e.headless = headless || i + 1 < due;
    pb.beforeFrame();
    e.step(pb.frameTime());
    pb.afterFrame();
    gm = s.gm.get();
    skipPause();
  }
  e.headless = headless;
  if (s.orbit) placeOrbit();
  if (due == 0 || skipped > 0) e.redraw();
  if (!gm || gm->pauseUpdate || pb.done()) backToResults();
}

void InstantReplay::setPaused(bool paused) {
  session().paused = paused;
  refreshViewer();
}
bool InstantReplay::paused() { return session().paused; }
void InstantReplay::faster() {
  Session& s = session();
  s.speed = std::min(s.speed + 1, int(std::size(kSpeeds)) - 1);
  refreshViewer();
}
void InstantReplay::slower() {
  Session& s = session();
  s.speed = std::max(s.speed - 1, 0);
  refreshViewer();
}
float InstantReplay::speed() { return kSpeeds[session().speed]; }
size_t InstantReplay::framesPlayed() {
  return session().playback ? session().playback->frame() : 0;
}

void InstantReplay::setOrbit(bool on) {
  Session& s = session();
  if (on == s.orbit) return;
  OrbitCamera* cam = orbitCamera(s.gm.get());
  if (on && cam && !s.orbitWas)
    s.orbitWas =
        OrbitWas{cam->object().activeSelf(), cam->target, cam->distance, cam->autoTurnSpeed};
  s.orbit = on;
  if (on) {
    placeOrbit();
  } else if (cam && s.orbitWas) {
    // Back to what the game's camera director had.
    cam->object().setActive(s.orbitWas->active);
    cam->target = s.orbitWas->target;
    cam->distance = s.orbitWas->distance;
    cam->autoTurnSpeed = s.orbitWas->autoTurn;
    s.orbitWas.reset();
  }
  refreshViewer();
}
bool InstantReplay::orbit() { return session().orbit; }

void InstantReplay::backToResults() {
  Session& s = session();
  if (!s.playback) return;
  GameManager* gm = s.gm.get();
  endViewing();
  pf::Log::info("Replay ended");
  if (!gm) return;
  // The replay's level stops where it stands; it can no longer end, pay or unlock anything.
  gm->pauseUpdate = true;
  if (gm->playerCarController) gm->playerCarController->setControlEnabled(false);
  pf::Engine::current().setTimeScale(0);
  // The wallet as stored (a replayed pickup may have counted in memory).
  EconomyManager::Instance()->reloadBalances();
  if (ReplayViewer* v = viewer()) v->show(false);
  // A bay's bar still counting when the viewing stops would stand over the results.
  for (ParkingProgressBar* bar : pf::Engine::current().findObjectsOfType<ParkingProgressBar>())
    bar->object().setActive(false);
  if (gm->levelCompleteDialogue) gm->levelCompleteDialogue->ShowSeen(s.results);
}
