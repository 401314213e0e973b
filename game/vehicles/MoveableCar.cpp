/*
 * Hands driving back and forth between the player's own car and this vehicle through one shared
 * button. Entering a zone shows the button and attaches the switch that fits; leaving it hides the
 * button and clears its listeners. A switch takes control from one controller, aims the camera and
 * minimap at the other, then gives that one control. Nothing here records who is driving, so what
 * a click does depends on which listeners the zones have attached.
 */
#include "game/vehicles/MoveableCar.h"

#include "platform/engine/registry_fields.h"
#include "platform/ui/controls.h"
#include "platform/ui/minimap.h"
#include "game/play/CameraHandler.h"
#include "game/play/GameManager.h"
#include "game/vehicles/Forklifter.h"

namespace {
void setControlEnabled(pf::VehicleController* controller, bool on) {
  if (controller) controller->setControlEnabled(on);
}
}  // namespace

void MoveableCar::onStart() {
  carController = get<pf::VehicleController>();
  // Control starts off, so this vehicle waits until SwitchToMoveableCar turns it on.
  setControlEnabled(carController.get(), false);
}

void MoveableCar::showButton(bool on) {
  if (SwitchButton) SwitchButton->object().setActive(on);
}

// One more copy per call: a vehicle with several colliders carrying the tag leaves several.
template <void (MoveableCar::*Op)()>
void MoveableCar::listen(const char* tag) {
  if (!SwitchButton) return;
  // The listener is filed under this object and the tag, so one kind can be removed later by the
  // same pair. The lambda tests its Ref before the call, so a click does nothing once that Ref is
  // empty.
  SwitchButton->onClick.addListener(
      [self = pf::Ref<MoveableCar>(this)] {
        if (self) (self.get()->*Op)();
      },
      this, tag);
}

void MoveableCar::PlayerCarInRange() {
  showButton(true);
  listen<&MoveableCar::SwitchToMoveableCar>("SwitchToMoveableCar");
}

void MoveableCar::PlayerCarNotInRange() {
  showButton(false);
  if (SwitchButton) SwitchButton->onClick.removeAllListeners();
}

void MoveableCar::MoveableCarInRange() {
  showButton(true);
  // SwitchToMoveableCar hides the button but leaves its listener attached. Removing that one here
  // keeps a single click from running both switches, one after the other.
  if (SwitchButton) SwitchButton->onClick.removeListeners(this, "SwitchToMoveableCar");
  listen<&MoveableCar::SwitchToPlayerCar>("SwitchToPlayerCar");
}

void MoveableCar::MoveableCarNotInRange() {
  showButton(false);
  if (SwitchButton) SwitchButton->onClick.removeAllListeners();
}

namespace {
// The camera and the minimap follow the vehicle being driven.
void aimCamera(GameManager* gm, pf::VehicleController* controller) {
  // With a null controller the camera handler is still called, while the minimap keeps its old
  // target.
  if (gm && gm->cameraHandler) gm->cameraHandler->setVehicleCameraTarget(controller);
  if (gm && gm->miniMap && controller)
    if (auto* map = gm->miniMap->get<pf::MiniMap>()) map->setTarget(&controller->object());
}
}  // namespace

void MoveableCar::SwitchToMoveableCar() {
  showButton(false);
  GameManager* gm = gameManager.get();
  if (gm) setControlEnabled(gm->playerCarController.get(), false);
  aimCamera(gm, carController.get());
  setControlEnabled(carController.get(), true);
  if (vehicleType == VehicleType::Forklift)
    if (auto* f = get<Forklifter>()) f->ShowControls();
}

void MoveableCar::SwitchToPlayerCar() {
  showButton(false);
  setControlEnabled(carController.get(), false);
  GameManager* gm = gameManager.get();
  aimCamera(gm, gm ? gm->playerCarController.get() : nullptr);
  if (gm) setControlEnabled(gm->playerCarController.get(), true);
  if (vehicleType == VehicleType::Forklift)
    if (auto* f = get<Forklifter>()) f->HideControls();
}

void MoveableCar::describe(pf::ClassBuilder<MoveableCar>& c) {
  c.field("vehicleType", &MoveableCar::vehicleType);
  c.field("gameManager", &MoveableCar::gameManager);
  c.field("carController", &MoveableCar::carController);
  c.field("SwitchButton", &MoveableCar::SwitchButton);
  c.op("PlayerCarInRange", &MoveableCar::PlayerCarInRange);
  c.op("PlayerCarNotInRange", &MoveableCar::PlayerCarNotInRange);
  c.op("MoveableCarInRange", &MoveableCar::MoveableCarInRange);
  c.op("MoveableCarNotInRange", &MoveableCar::MoveableCarNotInRange);
  c.op("SwitchToMoveableCar", &MoveableCar::SwitchToMoveableCar);
  c.op("SwitchToPlayerCar", &MoveableCar::SwitchToPlayerCar);
  c.op("ChangeColorOfSprite", &MoveableCar::ChangeColorOfSprite);
}
PF_REGISTER(MoveableCar)
