/*
 * Replays a recorded level run and judges whether the game still produces the same result.
 * replayCommand loads the file, hands the run to replayRun and turns the result into text and an
 * exit code. replayRun sets preferences and seed, opens the play scene, then lets a RunPlayback
 * drive the engine frame by frame until the recording or the level ends. The preferences and the
 * seed have to be set before the scene opens, because opening it may already use them.
 */
#include "app/replay.h"

#include <cstdio>

#include "platform/misc/random.h"
#include "platform/store/prefs.h"
#include "game/play/GameManager.h"
#include "game/play/RunPlayback.h"
#include "game/play/RunRecorder.h"

namespace pc {

namespace {

std::string hex(uint64_t v) {
  // Sixteen zero-padded digits and the terminator take 17 of the 24 bytes, so equal hashes print
  // as equal text.
  char buf[24];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

// Restores recording however the replay ends.
struct ReplayScope {
  // Initialised before the constructor body runs, so it holds the setting from before recording is
  // turned off.
  bool wasEnabled = RunRecorder::enabled();
  ReplayScope() { RunRecorder::setEnabled(false); }
  ~ReplayScope() { RunRecorder::setEnabled(wasEnabled); }
};

}  // namespace

ReplayResult replayRun(pf::Engine& engine, const pf::RunRecording& run) {
  ReplayResult r;
  ReplayScope scope;
  pf::Prefs::setInt("Level", run.level);
  pf::Prefs::setInt("Vehicle", run.vehicle);
  pf::Random::seed(run.seed);
  if (!engine.openScene("Game Play")) {
    r.error = "the play scene could not be opened";
    return r;
  }
  engine.setFixedStepPhase(run.stepPhase);
  GameManager* gm = engine.findObjectOfType<GameManager>();
  if (!gm || !gm->levelManager || !gm->vehicle) {
    r.error = "the play scene has no level controller";
    return r;
  }
  // A level equal to the count passes: with 30 levels, 30 is accepted and 31 refused.
  if (run.level > int(gm->Levels.size())) {
    r.error = "the recording is of level " + std::to_string(run.level) +
              ", which this game no longer has (" + std::to_string(gm->Levels.size()) + " levels)";
    return r;
  }
  if (run.vehicle > int(gm->Vehicles.size())) {
    r.error = "the recording is of vehicle " + std::to_string(run.vehicle) +
              ", which this game no longer has (" + std::to_string(gm->Vehicles.size()) +
              " vehicles)";
    return r;
  }

  RunPlayback playback(engine, run, gm);
  while (!playback.done()) {
    if (gm->pauseUpdate) break;  // ended earlier than the recording did
    playback.beforeFrame();
    engine.step(playback.frameTime());
    playback.afterFrame();
    // The step may have closed the scene. Only the pointer's value is compared here, and the same
    // test after the loop returns before gm is read again.
    if (GameManager::Instance() != gm) break;  // the scene went away
  }
  if (GameManager::Instance() != gm) {
    r.error = "the play scene closed during the replay";
    return r;
  }
  r.ok = true;
  r.outcome = runOutcomeOf(int(gm->levelManager->levelStatus));
  r.poseHash = poseHashOf(gm->vehicle->transform());
  r.timeLeft = gm->time;
  r.inputsUsed = playback.inputsUsed();
  r.missedActions = playback.missedActions();
  // A level that ends early leaves recorded inputs unread, so the count must match as well as the
  // outcome and the pose.
  r.reproduces = !playback.diverged() && r.inputsUsed == run.inputs.size() &&
                 r.outcome == run.outcome && r.poseHash == run.poseHash;
  return r;
}

int replayCommand(pf::Engine& engine, const std::string& file, std::ostream& out,
                  std::ostream& err) {
  pf::DecodedRun d = pf::loadRun(file);
  if (!d.ok) {
    err << "parking: replay refused: " << d.error << "\n";
    return 2;
  }
  const pf::RunRecording& run = d.run;
  ReplayResult r = replayRun(engine, run);
  if (!r.ok) {
    err << "parking: replay refused: " << file << ": " << r.error << "\n";
    return 2;
  }
  out << "replay: level " << run.level << ", vehicle " << run.vehicle << " (upgrades "
      << run.upgrades << "), " << run.frameTimes.size() << " frames, " << run.actions.size()
      << " actions: " << pf::runOutcomeName(r.outcome) << ", pose hash " << hex(r.poseHash) << "\n";
  if (r.reproduces) {
    out << "replay: reproduces the recording\n";
    return 0;
  }
  out << "replay: DOES NOT REPRODUCE the recording (recorded " << pf::runOutcomeName(run.outcome)
      << ", pose hash " << hex(run.poseHash) << "; " << r.inputsUsed << " of " << run.inputs.size()
      << " inputs used"
      << (r.missedActions
              ? ", " + std::to_string(r.missedActions) + " actions found nothing to act on"
              : std::string())
      << "): the game or its content changed since it was recorded\n";
  return 1;
}

}  // namespace pc
