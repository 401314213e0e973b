// The garage panel. For now: pick one of the vehicles and go on to the level selection.
#pragma once

#include "platform/engine/engine.h"

class SelectionManager;

class VehicleSelection : public pf::Behaviour {
 public:
  pf::Ref<SelectionManager> selectionManager;
  pf::Ref<pf::SceneObject> vehiclesParent;  // the garage vehicles, in vehicle order
  pf::Ref<pf::SceneObject> nameText;        // label showing the current vehicle's name
  int current = 0;                          // 0-based index of the vehicle on show

  void onStart() override;
  void onFrame() override;
  void NextVehicle();
  void PreviousVehicle();
  void Select();
  void Back();
  static void describe(pf::ClassBuilder<VehicleSelection>& c);

 private:
  void showCurrent();
};
