// The play scene's camera director. Three views, each a stateless switch that sets every camera
// setting it needs: the game view (the vehicle camera follows the player's vehicle), the level
// overview (the orbit camera circles the level's camera target, skippable, back after 20 s) and the
// hurdle replay (the orbit camera circles the hurdle that was hit; the level fails 7 s later).
// Timed calls are never cancelled, so a pending overview return or failure always runs.
#pragma once

#include "platform/engine/engine.h"
#include "platform/vehicle/vehicle_controller.h"

class GameManager;
class OrbitCamera;
class SkipDialogue;
namespace pf {
class Button;
}

class CameraHandler : public pf::Behaviour {
 public:
  pf::Ref<GameManager> gameManager;
  pf::Ref<pf::SceneObject> vehicleCamera;  // the object carrying the vehicle-following camera
  pf::Ref<OrbitCamera> orbitCam;
  pf::Ref<SkipDialogue> skipDialogue;
  pf::Ref<pf::SceneObject> cameraDragControl;  // the on-screen drag that turns the vehicle camera

  void ShowGame();
  void ShowGameLevel();
  void ShowHurdle(pf::SceneObject* hurdle);
  void GameOver();
  void Skip() { ShowGame(); }
  // The level's first view: the vehicle camera looks along the route's first leg (from the
  // vehicle's nose over its roof where the level starts by backing up), until the vehicle moves.
  void frameStart();

  // The vehicle (controller) the vehicle camera follows; vehicle switching sets it directly.
  void setVehicleCameraTarget(pf::VehicleController* controller);
  pf::VehicleController* vehicleCameraTarget() const { return vehicleCameraTarget_.get(); }

  static void describe(pf::ClassBuilder<CameraHandler>& c);

 private:
  void aimVehicleCamera();
  pf::Button* skipButton() const;
  pf::Ref<pf::VehicleController> vehicleCameraTarget_;
};
