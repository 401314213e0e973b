// The ghost: a see-through copy of the vehicle of a level's best run that drives its recorded
// poses beside the player. It only moves a picture: no body, no collider, so it touches nothing
// and sets off no trigger. Its clock is the level's own (it stops with a pause and slows with slow
// motion); it sits in its last pose once its run is over. While it overlaps the player's vehicle
// (at the start, where both stand on the same spot) it fades almost away, so the player's car never
// looks as if another car were inside it; it comes back as soon as they part.
#pragma once

#include <vector>

#include "platform/engine/object.h"
#include "platform/vehicle/run_recording.h"

class GameManager;

class GhostRun : public pf::Behaviour {
 public:
  float opacity = 0.5f;
  float overlapOpacity = 0.1f;  // while its footprint overlaps the player's vehicle

  // The "Ghost" preference (1 on, the default; 0 off).
  static bool enabledByOptions();
  // Makes the ghost of the level's best run when the option is on and there is one; null if not.
  // A best run that cannot be read is left alone (a line in the log).
  static GhostRun* spawn(GameManager& gm, int level);

  // The run to follow; its first pose is taken at once.
  void follow(std::vector<pf::RunPose> poses, std::vector<float> frameTimes);
  // Seconds into the ghost's run, and where it is then.
  void showAt(double seconds);
  double seconds() const { return seconds_; }
  // Whether its footprint on the ground overlaps the vehicle the player drives now.
  bool overlapsPlayer() const;
  size_t poseCount() const { return poses_.size(); }

  void onFrame() override;
  static void describe(pf::ClassBuilder<GhostRun>& c);

 private:
  pf::Ref<GameManager> gm_;
  std::vector<pf::RunPose> poses_;
  std::vector<double> startOf_;  // when each pose is reached, seconds from the run's start
  double seconds_ = 0;
};
