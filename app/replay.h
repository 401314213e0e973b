// Plays a recorded level run again through the same simulation: the recorded inputs go to the
// player vehicle's controller in the order it read them, with the recorded frame times, and the
// outcome and the final pose are compared with what was recorded. Nothing is recorded meanwhile.
// The engine should run on a data folder of its own: opening the level sets its "Level" and
// "Vehicle" preferences there.
#pragma once

#include <ostream>
#include <string>

#include "platform/engine/engine.h"
#include "platform/vehicle/run_recording.h"

namespace pc {

struct ReplayResult {
  bool ok = false;    // the replay ran (false: refused, see error)
  std::string error;  // one line
  bool reproduces = false;
  pf::RunOutcome outcome = pf::RunOutcome::Unfinished;
  uint64_t poseHash = 0;
  float timeLeft = 0;
  size_t inputsUsed = 0;
  int missedActions = 0;
};

ReplayResult replayRun(pf::Engine& engine, const pf::RunRecording& run);

// `parking --replay FILE`: reads, replays, prints the outcome and the pose hash and whether the
// recording still reproduces. Exit code 0 reproduces, 1 does not, 2 refused.
int replayCommand(pf::Engine& engine, const std::string& file, std::ostream& out,
                  std::ostream& err);

}  // namespace pc
