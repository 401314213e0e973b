/*
 * Starts a named clip on the object's clip player after a delay: the start hook books
 * playAnimation by name, and the timed call plays it.
 */
#include "game/ui/AnimationDelay.h"

#include "platform/engine/registry_fields.h"

void AnimationDelay::onStart() {
  animation = get<pf::ClipPlayer>();
  // The string is the name describe registers, so the two change together.
  callLater("playAnimation", delay);
}

void AnimationDelay::playAnimation() {
  if (animationClip.empty() || !animation) return;
  animation->Play(animationClip);
}

void AnimationDelay::describe(pf::ClassBuilder<AnimationDelay>& c) {
  c.field("animation", &AnimationDelay::animation);
  c.field("animationClip", &AnimationDelay::animationClip);
  c.field("delay", &AnimationDelay::delay);
  c.op("playAnimation", &AnimationDelay::playAnimation);
}
PF_REGISTER(AnimationDelay)
