#include "game/play/CameraHandler.h"

#include <algorithm>
#include <cmath>

#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"

#include "platform/engine/registry_fields.h"
#include "platform/ui/controls.h"
#include "game/play/CameraDragControl.h"
#include "game/play/GameManager.h"
#include "game/play/LevelManager.h"
#include "game/play/OrbitCamera.h"
#include "game/play/SkipDialogue.h"

void CameraHandler::setVehicleCameraTarget(pf::VehicleController* controller) {
  vehicleCameraTarget_ = controller;
  if (vehicleCamera)
    if (auto* cam = vehicleCamera->get<pf::VehicleCamera>()) cam->setTarget(controller);
}

void CameraHandler::aimVehicleCamera() {
  if (gameManager && gameManager->vehicle)
    setVehicleCameraTarget(gameManager->vehicle->get<pf::VehicleController>());
}

pf::Button* CameraHandler::skipButton() const {
  if (!skipDialogue || !skipDialogue->skipButton) return nullptr;
  return skipDialogue->skipButton->get<pf::Button>();
}

static pf::SceneObject* levelCameraTarget(GameManager* gm) {
  return gm && gm->levelManager ? gm->levelManager->levelCameraTarget.get() : nullptr;
}

void CameraHandler::ShowGame() {
  aimVehicleCamera();
  if (orbitCam) {
    orbitCam->setTarget(levelCameraTarget(gameManager.get()));
    orbitCam->frameWith(nullptr);
  }
  if (cameraDragControl) cameraDragControl->setActive(true);
  if (skipDialogue) skipDialogue->HideDialogue();
  if (pf::Button* b = skipButton()) b->onClick.removeAllListeners();
  if (vehicleCamera) vehicleCamera->setActive(true);
  if (orbitCam) orbitCam->object().setActive(false);
}

void CameraHandler::ShowGameLevel() {
  aimVehicleCamera();
  if (orbitCam) {
    orbitCam->setTarget(levelCameraTarget(gameManager.get()));
    orbitCam->frameWith(nullptr);
  }
  if (cameraDragControl) cameraDragControl->setActive(false);
  if (skipDialogue) skipDialogue->ShowDialogue();
  // One more copy per overview; the next game view removes them all.
  if (pf::Button* b = skipButton())
    b->onClick.addListener(
        [self = pf::Ref<CameraHandler>(this)] {
          if (self) self->Skip();
        },
        this, "Skip");
  if (orbitCam) orbitCam->object().setActive(true);
  if (vehicleCamera) vehicleCamera->setActive(false);
  callLater("ShowGame", 20);
}

void CameraHandler::ShowHurdle(pf::SceneObject* hurdle) {
  aimVehicleCamera();
  if (orbitCam) {
    orbitCam->setTarget(hurdle);
    orbitCam->setDistance(5);  // stays for any later overview
    // Beside the crash, a quarter turn from the line between the hurdle and the car, and well
    // above the roof, framing the two together for as long as the replay lasts: a moving hurdle
    // rolls on along its track after the hit and the car may drive on, so watching the hurdle
    // alone ends up on an empty road or open water.
    pf::SceneObject* car = gameManager ? gameManager->vehicle.get() : nullptr;
    orbitCam->frameWith(car);
    // Room round each for the whole vehicle, nose to tail (a bus is 10 m long).
    orbitCam->frameMargin = 2.5f;
    if (auto* vc = car ? car->get<pf::VehicleController>() : nullptr)
      orbitCam->frameMargin = std::max(2.5f, vc->tuning().bodyHalfExtents.z + 0.5f);
    if (hurdle && car) {
      pf::Vec3 d = car->transform().position() - hurdle->transform().position();
      float towardsCar = std::atan2(-d.x, -d.z) * 180.0f / 3.14159265f;
      orbitCam->yaw = towardsCar + 90;
    }
    orbitCam->pitch = 35;
  }
  if (cameraDragControl) cameraDragControl->setActive(false);
  if (orbitCam) orbitCam->object().setActive(true);
  if (vehicleCamera) vehicleCamera->setActive(false);
  callLater("GameOver", 7);
}

void CameraHandler::frameStart() {
  GameManager* gm = gameManager.get();
  if (!gm || !gm->vehicle || !gm->levelManager || !cameraDragControl) return;
  auto* drag = cameraDragControl->get<CameraDragControl>();
  if (!drag) return;
  const pf::Transform& car = gm->vehicle->transform();
  pf::Vec3 at = car.position(), nose = car.forward();
  // The first leg: towards the first waypoint that is not where the vehicle stands.
  for (pf::Vec3 p : gm->levelManager->route) {
    pf::Vec3 leg{p.x - at.x, 0, p.z - at.z};
    if (leg.length() < 1.5f) continue;
    const float deg = 180.0f / 3.14159265f;
    float turn = std::remainder((std::atan2(leg.x, leg.z) - std::atan2(nose.x, nose.z)) * deg, 360.0f);
    // Straight ahead or nearly: the chase view already looks that way.
    if (std::fabs(turn) > 30) drag->holdAt(turn);
    return;
  }
}

void CameraHandler::GameOver() {
  if (gameManager) gameManager->failWith("You hit a hurdle");
}

void CameraHandler::describe(pf::ClassBuilder<CameraHandler>& c) {
  c.field("gameManager", &CameraHandler::gameManager);
  c.field("vehicleCamera", &CameraHandler::vehicleCamera);
  c.field("orbitCam", &CameraHandler::orbitCam);
  c.field("skipDialogue", &CameraHandler::skipDialogue);
  c.field("cameraDragControl", &CameraHandler::cameraDragControl);
  c.op("ShowGame", &CameraHandler::ShowGame);
  c.op("ShowGameLevel", &CameraHandler::ShowGameLevel);
  c.op("ShowHurdle", &CameraHandler::ShowHurdle);
  c.op("GameOver", &CameraHandler::GameOver);
  c.op("Skip", &CameraHandler::Skip);
}
PF_REGISTER(CameraHandler)
