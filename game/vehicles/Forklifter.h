// A forklift's forks and its on-screen controls. The forks (`lifter`) rise while the lever is
// pulled below -0.5 or `up` is held, and sink while the lever is pushed above 0.5 or `down` is
// held, between the heights 1 and -0.65 above their parent. Three seconds after start each fork
// plate below the lifter gets a box collider, which makes it part of the forklift's body, so the
// forks can carry a load.
#pragma once

#include "platform/engine/object.h"

namespace pf {
class Slider;
}

class Forklifter : public pf::Behaviour {
 public:
  pf::Ref<pf::SceneObject> forklifterControls;
  pf::Ref<pf::Slider> lifterSlider;
  pf::Ref<pf::SceneObject> lifter;
  float speed = 0.2f;  // metres per second
  bool up = false;
  bool down = false;

  void ShowControls();
  void HideControls();
  void lifterMoveUp(bool value) { up = value; }
  void lifterMoveDown(bool value) { down = value; }
  void SetColliders();

  void onStart() override;
  void onFrame() override;
  static void describe(pf::ClassBuilder<Forklifter>& c);
};
