// Plays a recorded run's player side back into the running play scene: the pedal and wheel values
// go to the vehicle controller in the order it reads them, keys are queued before their frame, and
// presses, clicks and calls are made again in the frame they were made in. The scene decides the
// rest, so the same run comes out when nothing changed.
//
// Use: open the level, construct this, then before each engine step call beforeFrame() and step
// with frameTime(). One playback at a time: it owns the input taps while it lives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/engine/engine.h"
#include "platform/vehicle/run_recording.h"

namespace pf {
class UiSystem;
}
class GameManager;

class RunPlayback {
 public:
  // Once the play controller has ended the level, reads are left alone: the recording stopped
  // there.
  RunPlayback(pf::Engine& engine, const pf::RunRecording& run, GameManager* gm);
  ~RunPlayback();
  RunPlayback(const RunPlayback&) = delete;
  RunPlayback& operator=(const RunPlayback&) = delete;

  // The next frame to play, from 0; done() once every recorded frame was played.
  size_t frame() const { return frame_; }
  bool done() const { return frame_ >= run_.frameTimes.size(); }
  float frameTime() const { return done() ? 0.0f : run_.frameTimes[frame_]; }
  // Queues the frame's keys and makes its between-frames actions; the caller then steps.
  void beforeFrame();
  // Call after the step.
  void afterFrame() { ++frame_; }

  size_t inputsUsed() const { return inputsUsed_; }
  // The controller read more often than recorded, or an action found nothing to act on.
  bool diverged() const { return ranOut_ || missed_ > 0; }
  int missedActions() const { return missed_; }

 private:
  void act(const pf::RunAction& a);
  void actDuringFrame();

  pf::Engine& engine_;
  const pf::RunRecording& run_;
  pf::UiSystem* ui_ = nullptr;
  uint64_t startFrame_ = 0;
  size_t frame_ = 0;
  size_t nextAction_ = 0;
  size_t inputsUsed_ = 0;
  bool ranOut_ = false;
  pf::Ref<GameManager> gm_;
  int missed_ = 0;
};
