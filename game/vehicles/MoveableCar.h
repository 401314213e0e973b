// A second drivable vehicle standing in a level (a car or a forklift). The player's car drives
// into the zone beside it and the shared switch button takes the player into it; driving it into
// its return zone offers the button again to go back. The play controller's vehicle and its
// controller keep meaning the player's own car throughout.
#pragma once

#include "platform/engine/object.h"
#include "platform/vehicle/vehicle_controller.h"

class GameManager;
namespace pf {
class Button;
}

class MoveableCar : public pf::Behaviour {
 public:
  enum class VehicleType { Car = 0, Forklift = 1 };

  VehicleType vehicleType = VehicleType::Car;
  pf::Ref<GameManager> gameManager;
  pf::Ref<pf::VehicleController> carController;  // this vehicle's own controller, found at start
  pf::Ref<pf::Button> SwitchButton;

  void PlayerCarInRange();
  void PlayerCarNotInRange();
  void MoveableCarInRange();
  void MoveableCarNotInRange();
  void SwitchToMoveableCar();
  void SwitchToPlayerCar();
  void ChangeColorOfSprite() {}

  void onStart() override;
  static void describe(pf::ClassBuilder<MoveableCar>& c);

 private:
  void showButton(bool on);
  template <void (MoveableCar::*Op)()>
  void listen(const char* tag);
};
