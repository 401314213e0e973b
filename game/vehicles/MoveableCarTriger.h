// The return zone where the moveable car ("Moveable Car") must stand to hand control back to the
// player's own car. Its border turns green while the moveable car is inside, white once it left.
#pragma once

#include "platform/engine/object.h"

class MoveableCar;

class MoveableCarTriger : public pf::Behaviour {
 public:
  pf::Ref<MoveableCar> moveableCar;
  pf::Ref<pf::SceneObject> parkingBorder;

  void onTriggerEnter(pf::Collider& other) override;
  void onTriggerExit(pf::Collider& other) override;
  static void describe(pf::ClassBuilder<MoveableCarTriger>& c);
};
