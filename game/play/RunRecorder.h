// Records the level run in progress: every input the player vehicle's controller reads, the
// player's other actions (keys, presses and clicks on controls, calls made for the player), the
// frame times and the vehicle's pose each frame. When the level ends the run is written to the data
// folder's "runs" folder: the best completed run of each level (the most time left) and the last
// five runs of each level are kept, older ones removed.
#pragma once

#include <string>

#include "platform/engine/object.h"
#include "platform/vehicle/run_recording.h"

class RunRecorder {
 public:
  // Off while a replay runs, so a viewing never writes a recording of itself.
  static void setEnabled(bool on);
  static bool enabled();

  RunRecorder() = default;
  RunRecorder(const RunRecorder&) = delete;
  RunRecorder& operator=(const RunRecorder&) = delete;
  ~RunRecorder();

  // Starts a run (the random generator's state is taken now) and begins listening to the input.
  void start(int level, int vehicle, int upgrades);
  bool recording() const { return recording_; }
  // One frame: the real frame time (a paused game's too: its panels run on real time) and the
  // vehicle's pose after it.
  void frame(float realDt, const pf::Transform& vehicle);
  // Ends the run with the vehicle's final pose and writes it out; returns the file written ("" when
  // recording is off or the write failed, with a log line).
  std::string finish(pf::RunOutcome outcome, float timeLeft, const pf::Transform& vehicle);

  const pf::RunRecording& run() const { return run_; }

  // Where a level's recordings are kept, and the file of its best run.
  static std::string folder();
  static std::string bestFile(int level);

 private:
  void stopListening();
  // The level frame an action happening now belongs to, and whether it comes before that frame.
  uint32_t frameNow(bool& before) const;
  void keep(pf::RunAction a);
  pf::RunRecording run_;
  bool recording_ = false;
  uint64_t startFrame_ = 0;
};

// The exact pose hash of an object's world pose (what a replay compares).
uint64_t poseHashOf(const pf::Transform& t);
pf::RunOutcome runOutcomeOf(int levelStatus);
