// Instant replay: the results panel plays the run just finished again from its recording, or the
// level's kept best run, in a fresh copy of the level, with the chase camera or a free orbit
// camera, pause and 0.25x to 4x.
//
// A replay is a viewing. From watch() until it ends, preference writes stay in memory and are
// dropped at the end (nothing is unlocked or paid for good, the save file is left alone), no ad
// is shown, nothing is recorded, and the level's end shows the results that were shown before,
// paying nothing. Whatever the replayed run sets off (bays, checkpoints, pickups, the pause panel)
// happens inside the replay's copy of the level only.
//
// Pacing: the replayed game must step with the recorded frame times to come out the same, so the
// app hands each real frame to frame(): it steps as many recorded frames as the real time at the
// chosen speed has reached, drawing only the last, or, with none due (paused, slow), draws the
// scene as it stands. The player's own keys and pointers go to the replay's controls, never to the
// replayed game.
#pragma once

#include "game/play/RunResults.h"
#include "platform/engine/engine.h"
#include "platform/vehicle/run_recording.h"

class GameManager;

class InstantReplay {
 public:
  // What the results panel showed for the run: shown again after the replay, never paid again.
  using Results = RunResults;
  static constexpr float kSpeeds[] = {0.25f, 0.5f, 1, 2, 4};

  // Starts watching a finished run: the play scene opens again at the end of this frame and the
  // run plays in it. False (and nothing changes) for a run without frames.
  static bool watch(const pf::RunRecording& run, const Results& shown);
  // The same for the level's kept best run, watched from the results of `resultsRun` (null: a
  // run that was not recorded): those results, and that run for their REPLAY, come back after it.
  static bool watchBest(const pf::RunRecording& best, const Results& shown,
                        const pf::RunRecording* resultsRun);
  // From watch() until the viewing ends (back at the results, or the scene was left).
  static bool watching();
  // The recorded frames are being played (the replay's level is running).
  static bool playing();
  // The run last watched, or null; and the results it showed.
  static const pf::RunRecording* run();
  static const Results& results();
  // The run those results belong to: the one watched, unless it was the level's best run (then
  // null when the results' own run was not recorded).
  static const pf::RunRecording* resultsRun();
  // The run last watched was the level's kept best run.
  static bool watchingBest();

  // The play controller, setting up the scene opened for a viewing: starts the run in it.
  static void begin(pf::Engine& e, GameManager& gm);
  // One real frame of the app (see Pacing above); an ordinary step when no replay plays.
  static void frame(pf::Engine& e, double realDt);

  static void setPaused(bool paused);
  static bool paused();
  static void faster();
  static void slower();
  static float speed();
  static void setOrbit(bool on);
  static bool orbit();
  // Recorded frames played so far.
  static size_t framesPlayed();
  // Ends the viewing where it stands: the level stops there and the results are shown again.
  static void backToResults();

 private:
  static void startViewing(pf::Engine& e, const Results& shown);
};
