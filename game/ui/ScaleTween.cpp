/*
 * Moves an object's local scale in a straight line to a target: scaleTo sets up the behaviour kept
 * on the object, onFrame adds up frame time, and apply places the scale and ends the run.
 */
#include "game/ui/ScaleTween.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/registry_fields.h"

namespace pf {

ScaleTween* ScaleTween::scaleTo(SceneObject& obj, Vec3 target, float duration) {
  ScaleTween* tw = obj.get<ScaleTween>();
  if (!tw) tw = obj.addBehaviour<ScaleTween>();
  tw->from = obj.transform().localScale();
  tw->to = target;
  tw->duration = duration;
  tw->elapsed = 0;
  tw->running = true;
  // apply(1) also clears running, so onFrame has nothing left to do.
  if (duration <= 0) tw->apply(1);
  return tw;
}

void ScaleTween::stop(SceneObject& obj) {
  if (ScaleTween* tw = obj.get<ScaleTween>()) tw->running = false;
}

void ScaleTween::onFrame() {
  if (!running) return;
  elapsed += Engine::current().frameTime();
  // A hair of slack so that N frames of 1/N seconds land on the target in the Nth frame.
  apply(elapsed + 1e-6 >= duration ? 1.0 : elapsed / duration);
}

void ScaleTween::apply(double t) {
  t = std::clamp(t, 0.0, 1.0);
  float f = float(t);
  // Worked out from the start scale each time, so rounding does not build up: from 1 to 0.5, t =
  // 0.5 gives 0.75.
  transform().setLocalScale(from + (to - from) * f);
  if (t >= 1) running = false;
}

void ScaleTween::describe(ClassBuilder<ScaleTween>& c) {
  c.field("to", &ScaleTween::to);
  c.field("duration", &ScaleTween::duration);
}

}  // namespace pf

PF_REGISTER_NAMED(pf::ScaleTween, "ScaleTween")
