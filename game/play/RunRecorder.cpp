/*
 * Collects one level run in memory and writes it out at its end. start clears run_ and installs
 * four taps (controller reads, keys, controls, calls for the player) that append to it; frame adds
 * the time and pose of each frame; finish removes the taps, saves a numbered file, prunes older
 * ones and may replace the best run. Actions carry a frame number counted from startFrame_, which
 * RunPlayback counts in the same way.
 */
#include "game/play/RunRecorder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/engine/engine.h"
#include "platform/engine/events.h"
#include "platform/misc/log.h"
#include "platform/misc/random.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui_system.h"
#include "platform/vehicle/vehicle_input.h"

namespace fs = std::filesystem;

namespace {
// Shared by all recorders and read only in start, so switching it off does not end a run already
// being recorded.
bool g_enabled = true;
constexpr int kKeepLast = 5;

// Level 7 gives "level07-". The closing dash keeps level 12 from matching the files of level 123.
std::string levelPrefix(int level) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "level%02d-", level);
  return buf;
}

// The reverse of toDriveInput in RunPlayback.cpp; a flag added to one needs its match in the
// other. A lever value other than 0 or 1 sets no flag.
pf::RunInput toRunInput(const pf::DriveInput& in) {
  pf::RunInput r{in.throttle, in.brake, in.steer, 0};
  if (in.gearLever == 0) r.flags |= pf::RunInput::LeverDrive;
  if (in.gearLever == 1) r.flags |= pf::RunInput::LeverReverse;
  if (in.handbrake) r.flags |= pf::RunInput::Handbrake;
  if (in.toggleGear) r.flags |= pf::RunInput::ToggleGear;
  if (in.forwardKey) r.flags |= pf::RunInput::ForwardKey;
  if (in.backKey) r.flags |= pf::RunInput::BackKey;
  return r;
}

// A better run: completed, and with more time left than the one kept.
bool better(const pf::RunRecording& run, const std::string& bestPath) {
  if (run.outcome != pf::RunOutcome::Complete) return false;
  std::error_code ec;
  if (!fs::exists(bestPath, ec)) return true;
  pf::DecodedRun kept = pf::loadRun(bestPath);
  if (!kept.ok) {
    pf::Log::warning("Replacing an unreadable best run: " + kept.error);
    return true;
  }
  // An equal time keeps the older run.
  return kept.run.outcome != pf::RunOutcome::Complete || run.timeLeft > kept.run.timeLeft;
}
}  // namespace

void RunRecorder::setEnabled(bool on) { g_enabled = on; }
bool RunRecorder::enabled() { return g_enabled; }

RunRecorder::~RunRecorder() { stopListening(); }

void RunRecorder::stopListening() {
  // Only a recorder that is listening clears the taps, so stopping or destroying an idle one
  // leaves a tap set by RunPlayback in place. The taps capture this and must be gone before the
  // object is.
  if (recording_) {
    pf::VehicleInputHub::setTap({});
    pf::UiSystem::setControlTap({});
    pf::BoundEvent::setPlayerCallTap({});
    if (pf::Engine* e = pf::Engine::currentPtr()) e->input().keyTap = {};
  }
  recording_ = false;
}

uint32_t RunRecorder::frameNow(bool& before) const {
  pf::Engine* e = pf::Engine::currentPtr();
  uint64_t now = e ? e->frameCount() : startFrame_;
  before = !(e && e->stepping());
  // Inside a step the frame counter already counts the frame in progress.
  uint64_t k = now - startFrame_ - (before ? 0 : 1);
  return uint32_t(std::min<uint64_t>(k, UINT32_MAX));
}

void RunRecorder::keep(pf::RunAction a) {
  // Past either limit the action is dropped without a log line and the recording goes on.
  if (run_.actions.size() >= pf::RunRecording::kMaxActions) return;
  if (a.frame >= pf::RunRecording::kMaxFrames) return;
  run_.actions.push_back(std::move(a));
}

std::string RunRecorder::folder() {
  const std::string& data = pf::Prefs::dataDir();
  // An empty result means there is nowhere to keep runs; bestFile and finish pass it on or stop.
  return data.empty() ? std::string() : (fs::path(data) / "runs").string();
}

std::string RunRecorder::bestFile(int level) {
  std::string dir = folder();
  return dir.empty() ? dir : (fs::path(dir) / (levelPrefix(level) + "best.run")).string();
}

void RunRecorder::start(int level, int vehicle, int upgrades) {
  // Starting over drops a run that was not finished, together with its taps. run_ is cleared even
  // when recording is switched off, so run() does not show the previous level.
  stopListening();
  run_ = pf::RunRecording{};
  if (!g_enabled) return;
  run_.level = level;
  run_.vehicle = vehicle;
  run_.upgrades = upgrades;
  run_.seed = pf::Random::state();
  if (pf::Engine* e = pf::Engine::currentPtr()) run_.stepPhase = e->fixedStepPhase();
  recording_ = true;
  startFrame_ = pf::Engine::currentPtr() ? pf::Engine::currentPtr()->frameCount() : 0;
  pf::VehicleInputHub::setTap([this](pf::DriveInput& in) {
    // One entry per read, not per frame, because playback hands them out in the same way.
    if (run_.inputs.size() < pf::RunRecording::kMaxInputs) run_.inputs.push_back(toRunInput(in));
  });
  if (pf::Engine* e = pf::Engine::currentPtr())
    e->input().keyTap = [this](pf::Key k, bool down) {
      pf::RunAction a;
      a.frame = frameNow(a.before);
      a.before = false;  // keys are applied at their frame's start anyway
      a.kind = pf::RunAction::Kind::Key;
      a.key = uint8_t(k);
      a.down = down;
      keep(std::move(a));
    };
  pf::UiSystem::setControlTap([this](pf::SceneObject& o, pf::UiEvent ev, pf::Vec2 at) {
    pf::RunAction a;
    a.frame = frameNow(a.before);
    a.kind = pf::RunAction::Kind::Control;
    a.event = ev == pf::UiEvent::Down ? pf::RunAction::Event::Down
              : ev == pf::UiEvent::Up ? pf::RunAction::Event::Up
                                      : pf::RunAction::Event::Click;
    // Coordinates that are not finite are stored as 0.
    a.x = std::isfinite(at.x) ? at.x : 0;
    a.y = std::isfinite(at.y) ? at.y : 0;
    // Objects are kept by path, and playback looks them up by it.
    a.object = o.path();
    keep(std::move(a));
  });
  pf::BoundEvent::setPlayerCallTap([this](const pf::BoundCall& c) {
    pf::RunAction a;
    a.frame = frameNow(a.before);
    a.kind = pf::RunAction::Kind::Call;
    if (!c.target) return;
    a.object = c.target->path();
    a.className = c.className;
    a.op = c.op;
    switch (c.arg.kind) {
      case pf::Arg::Kind::None:
        break;
      case pf::Arg::Kind::Int:
        a.argKind = pf::RunAction::ArgKind::Int;
        a.argInt = c.arg.i;
        break;
      case pf::Arg::Kind::Float:
        a.argKind = pf::RunAction::ArgKind::Float;
        a.argFloat = std::isfinite(c.arg.f) ? c.arg.f : 0;
        break;
      case pf::Arg::Kind::Bool:
        a.argKind = pf::RunAction::ArgKind::Bool;
        a.argBool = c.arg.b;
        break;
      case pf::Arg::Kind::String:
        a.argKind = pf::RunAction::ArgKind::String;
        // Longer text is cut to the recording's limit.
        a.argString = c.arg.s.substr(0, pf::RunRecording::kMaxNameBytes);
        break;
      // The whole call is left out, since playback would otherwise make it without its argument.
      default:
        pf::Log::warning("A call for the player with an argument a recording cannot keep: " +
                         a.object + " " + a.op);
        return;
    }
    keep(std::move(a));
  });
}

void RunRecorder::frame(float realDt, const pf::Transform& t) {
  // Times and poses are added together or not at all, so one index serves both lists.
  if (!recording_ || run_.frameTimes.size() >= pf::RunRecording::kMaxFrames) return;
  pf::Vec3 p = t.position();
  pf::Quat q = t.rotation();
  // A frame that took 2.5 s is stored as 1 s.
  run_.frameTimes.push_back(std::clamp(realDt, 0.0f, 1.0f));
  run_.poses.push_back({p.x, p.y, p.z, q.x, q.y, q.z, q.w});
}

uint64_t poseHashOf(const pf::Transform& t) {
  pf::Vec3 p = t.position();
  pf::Quat q = t.rotation();
  const float pos[3] = {p.x, p.y, p.z}, rot[4] = {q.x, q.y, q.z, q.w};
  return pf::poseHash(pos, rot);
}

pf::RunOutcome runOutcomeOf(int levelStatus) {
  // Statuses 1 to 3 are used directly as RunOutcome values, so the two numberings must agree; 0 or
  // 4 gives Unfinished.
  return levelStatus >= 1 && levelStatus <= 3 ? pf::RunOutcome(levelStatus)
                                              : pf::RunOutcome::Unfinished;
}

std::string RunRecorder::finish(pf::RunOutcome outcome, float timeLeft, const pf::Transform& t) {
  if (!recording_) return {};
  // Comes before the early returns below, so the taps are removed even when nothing is written. A
  // second finish returns "" at the test above, while run() still gives the finished run.
  stopListening();
  run_.outcome = outcome;
  run_.timeLeft = std::isfinite(timeLeft) ? timeLeft : 0;
  run_.poseHash = poseHashOf(t);
  std::string dir = folder();
  if (dir.empty()) return {};  // a store in memory: nowhere to keep runs
  // A game that does not hold the data folder (another one does, or it cannot be written) keeps
  // no runs either: two games would write the same names.
  if (!pf::Prefs::readyToWrite()) return {};
  std::error_code ec;
  std::string why;
  if (!pf::makePrivateFolder(dir, true, &why)) {
    pf::Log::warning("The run was not recorded: " + why);
    return {};
  }
  std::string prefix = levelPrefix(run_.level);

  // The last runs are numbered; the next number is one above the highest kept. Only regular files
  // of exactly that pattern count, and only they are ever removed.
  std::vector<std::pair<long, fs::path>> numbered;
  for (auto& e : fs::directory_iterator(dir, ec)) {
    std::string name = e.path().filename().string();
    if (name.rfind(prefix, 0) != 0 || e.path().extension() != ".run") continue;
    if (!e.is_regular_file(ec) || e.is_symlink(ec)) continue;
    // The 4 is the length of ".run": "level03-0012.run" leaves "0012".
    std::string mid = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    // The digit test also skips "best", so the best run is neither counted nor pruned. Nine digits
    // at most keep std::stol within range.
    if (mid.empty() || !std::all_of(mid.begin(), mid.end(), ::isdigit) || mid.size() > 9) continue;
    numbered.push_back({std::stol(mid), e.path()});
  }
  std::sort(numbered.begin(), numbered.end());
  // With runs 3 to 7 kept, the next is 8, written as "0008". Sorting is by number, so 10000
  // follows 9999.
  long next = numbered.empty() ? 1 : numbered.back().first + 1;
  char num[16];
  std::snprintf(num, sizeof num, "%04ld", next);
  std::string path = (fs::path(dir) / (prefix + num + ".run")).string();
  std::string error;
  // The new run is saved before older ones are removed, so a failed save costs none of them.
  if (!pf::saveRun(path, run_, &error)) {
    pf::Log::warning("The run was not recorded: " + error);
    return {};
  }
  numbered.push_back({next, path});
  // With six runs only the first, the lowest number, is removed. Adding kKeepLast to i avoids an
  // unsigned subtraction that would wrap with fewer than five.
  for (size_t i = 0; i + kKeepLast < numbered.size(); ++i) fs::remove(numbered[i].second, ec);
  std::string best = bestFile(run_.level);
  // A failure here is only logged: the numbered file exists, and its path is still returned.
  if (better(run_, best) && !pf::saveRun(best, run_, &error))
    pf::Log::warning("The best run was not kept: " + error);
  return path;
}
