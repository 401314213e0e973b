// The garage panel: one vehicle on show at a time, browsed with the arrows (on screen, or the
// arrow keys on release); a direct buy for Cash; Select stores "Vehicle" and opens the level grid.
// The vehicle on show turns slowly on the showroom floor, and the showroom camera steps back for
// the bigger vehicles so each one fits between the title and the bottom bar.
#pragma once

#include <vector>

#include "game/economy/VehicleOnShow.h"
#include "platform/engine/engine.h"

class SelectionManager;
class VehicleData;
class VehicleDetail;

class VehicleSelection : public pf::Behaviour, public VehicleOnShow {
 public:
  pf::Ref<SelectionManager> selectionManager;
  pf::Ref<VehicleDetail> vehicleDetail;
  pf::Ref<pf::SceneObject> leftButton;
  pf::Ref<pf::SceneObject> rightButton;
  // The garage's vehicles in catalogue order, each with a VehicleData: authored, or taken at
  // creation from the children of vehiclesParent (the catalogue's object) when that is set.
  std::vector<pf::Ref<pf::SceneObject>> Vehicles;
  pf::Ref<pf::SceneObject> vehiclesParent;
  pf::Ref<VehicleData> Vehicle;  // the one on show
  int selectedVehicle = 0;
  // The showroom: a camera looking at the floor's centre from the direction it is authored in.
  pf::Ref<pf::SceneObject> showroomCamera;
  // The other views of the showroom (the cameras under it), drawn back as the main camera is for a
  // larger vehicle.
  pf::Ref<pf::SceneObject> showroomViews;
  float turnSpeed = 12;  // degrees per second

  void onCreate() override;
  void onEnable() override;
  void onStart() override;
  void onFrame() override;
  void setLeftRightButtons(int number, int min, int max);
  void UpdateUI();
  VehicleData* vehicleOnShow() const override;
  void refreshVehicleOnShow() override { UpdateUI(); }
  void LeftArrowButton();
  void RightArrowButton();
  void BuyVehicle();
  void Select();
  void Next();
  void Back();
  static void describe(pf::ClassBuilder<VehicleSelection>& c);

 private:
  void showOnly(int index);
  bool dialogueOpen() const;
  void frameVehicle();
  pf::Vec3 cameraDirection_{0, 0, 0};  // unit vector from the floor to the camera, as authored
  float baseDistance_ = 0;
};
