// A plain switch zone: shows its button while the player's car ("Car") is inside and hides it when
// the car leaves or the button is tapped. What the tap does beyond hiding the button is authored.
#pragma once

#include "platform/engine/object.h"

class SwitchVehicle : public pf::Behaviour {
 public:
  pf::Ref<pf::SceneObject> switchCarButton;

  void ChangeVehicle();

  void onTriggerEnter(pf::Collider& other) override;
  void onTriggerExit(pf::Collider& other) override;
  static void describe(pf::ClassBuilder<SwitchVehicle>& c);
};
