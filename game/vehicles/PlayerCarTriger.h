// The zone beside a moveable car where the player's own car ("Car") must stand to switch into it.
// Its border turns green while the car is inside and white once it has left.
#pragma once

#include "platform/engine/object.h"

class MoveableCar;

class PlayerCarTriger : public pf::Behaviour {
 public:
  pf::Ref<MoveableCar> moveableCar;
  pf::Ref<pf::SceneObject> parkingBorder;

  void onTriggerEnter(pf::Collider& other) override;
  void onTriggerExit(pf::Collider& other) override;
  static void describe(pf::ClassBuilder<PlayerCarTriger>& c);
};
