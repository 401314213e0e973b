// Plays a clip of the object's own clip player `delay` seconds (scaled) after its start hook, once.
// Without a clip name nothing plays and nothing is said.
#pragma once

#include <string>

#include "platform/engine/clip_player.h"

class AnimationDelay : public pf::Behaviour {
 public:
  pf::Ref<pf::ClipPlayer> animation;  // replaced at start by the player on this object
  std::string animationClip;          // played by its name; empty = none
  float delay = 0;

  void playAnimation();

  void onStart() override;
  static void describe(pf::ClassBuilder<AnimationDelay>& c);
};
