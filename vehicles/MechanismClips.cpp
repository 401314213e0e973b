/*
 * Play records the part's current pose and the rotation to reach, and onFrame then blends between
 * the two poses until the time is up. running_ is the index of the active clip, or -1 when idle.
 */
#include "vehicles/MechanismClips.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"

void MechanismClips::Play(const std::string& name) {
  for (size_t i = 0; i < clips.size(); ++i) {
    if (clips[i].name != name) continue;
    const MechanismClip& c = clips[i];
    pf::SceneObject* part = c.part.empty() ? objectPtr() : object().find(c.part);
    // Returns before any state changes, so a clip already running carries on.
    if (!part) {
      pf::Log::warning(object().path() + ": clip \"" + name + "\" moves a missing part '" + c.part +
                       "'");
      return;
    }
    // Replaces any running clip, whose onEnd then does not fire.
    running_ = int(i);
    t_ = 0;
    part_ = part;
    fromPos_ = part->transform().localPosition();
    fromRot_ = part->transform().localRotation();
    // A turn adds to the starting rotation, so a 90 degree clip played twice to its end turns the
    // part 180 degrees in total.
    toRot_ = c.useTurn ? (pf::Quat::euler(0, c.turn, 0) * fromRot_).normalized()
                       : pf::Quat::euler(c.rotation);
    return;
  }
  pf::Log::warning(object().path() + " has no clip \"" + name + "\"");
}

void MechanismClips::onFrame() {
  if (running_ < 0) return;
  const MechanismClip& c = clips[size_t(running_)];
  pf::SceneObject* part = part_.get();
  if (!part) {
    running_ = -1;
    return;
  }
  // Clamped so that the last frame lands exactly on the end pose. A clip of zero seconds finishes
  // on its first frame.
  t_ = std::min(c.seconds, t_ + pf::Engine::current().frameTime());
  float a = c.seconds > 0 ? t_ / c.seconds : 1;
  float s = a * a * (3 - 2 * a);  // eased in and out: what rides on it is not jolted
  part->transform().setLocalPosition(pf::lerp(fromPos_, c.position, s));
  part->transform().setLocalRotation(pf::slerp(fromRot_, toRot_, s));
  if (a < 1) return;
  // Cleared before the event fires, so that an onEnd which calls Play keeps its new clip running.
  running_ = -1;
  c.onEnd.fire();
}

void MechanismClips::describe(pf::ClassBuilder<MechanismClips>& c) {
  c.field("clips", &MechanismClips::clips);
  c.op("Play", &MechanismClips::Play);
}
PF_REGISTER(MechanismClips)
