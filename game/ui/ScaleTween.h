// Scale tweens: animate an object's local scale to a target over a duration.
//
//   pf::ScaleTween::scaleTo(bar, {0.5f, 1, 1}, 1.0f);
//
// The tween is a small behaviour that lives on the animated object and is reused for every later
// tween of that object. Rules:
// - It starts from the object's local scale at the moment of the call and moves linearly to the
//   target, reaching it exactly when the duration has passed.
// - Time is scaled frame time, so a paused game (time scale 0) freezes it; an inactive object does
//   not advance either (the frame hook does not run) and goes on where it stopped once active.
// - One tween per object: a new scaleTo on an object replaces the one running there, starting from
//   wherever the old one had got to. stop() ends it where it is.
// - A duration of 0 or less sets the target at once.
#pragma once

#include "platform/engine/object.h"
#include "platform/misc/math.h"

namespace pf {

class ScaleTween : public Behaviour {
 public:
  Vec3 from{1, 1, 1};
  Vec3 to{1, 1, 1};
  float duration = 0;
  double elapsed = 0;
  bool running = false;

  // Starts (or restarts) the tween of obj's local scale; returns the tween behaviour.
  static ScaleTween* scaleTo(SceneObject& obj, Vec3 target, float duration);
  // Ends a running tween on obj, leaving the scale where it is. No-op without one.
  static void stop(SceneObject& obj);

  void onFrame() override;
  static void describe(ClassBuilder<ScaleTween>& c);

 private:
  void apply(double t);
};

}  // namespace pf
