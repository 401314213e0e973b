// A two-floor lift worked with on-screen buttons. While the player's car ("Car") is on it, the
// button for the way it can go is offered (both from the middle); a tap hides that button, plays
// the ride and records where the lift ends. Leaving hides the buttons for the position the lift
// has at that moment.
#pragma once

#include <string>

#include "platform/engine/object.h"

namespace pf {
class Button;
}

class VerticalLift : public pf::Behaviour {
 public:
  enum class LiftPosition { Up = 0, Down = 1, Mid = 2 };

  LiftPosition liftPosition = LiftPosition::Down;
  pf::Ref<pf::Button> liftUpButton;
  pf::Ref<pf::Button> liftDownButton;
  pf::Ref<pf::SceneObject> liftAnimation;  // the object whose player holds the two rides
  std::string upAnimationClip;             // clips are played by their names
  std::string downAnimationClip;

  void LiftUp();
  void LiftDown();

  void onTriggerEnter(pf::Collider& other) override;
  void onTriggerExit(pf::Collider& other) override;
  static void describe(pf::ClassBuilder<VerticalLift>& c);

 private:
  void offer(pf::Button* b, void (VerticalLift::*op)(), const char* tag);
  static void withdraw(pf::Button* b);
};
