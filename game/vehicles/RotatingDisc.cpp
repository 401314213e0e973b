/*
 * Starts the disc's clip with the player's car attached, and re-enables the car's controller in
 * Stop. Rotate neither watches the clip nor calls Stop, so the caller must do so when the turn
 * ends.
 */
#include "game/vehicles/RotatingDisc.h"

#include "platform/engine/registry_fields.h"
#include "game/play/GameManager.h"
#include "game/vehicles/MechanismClip.h"

void RotatingDisc::Rotate() {
  GameManager* gm = gameManager.get();
  pf::VehicleController* controller = gm ? gm->playerCarController.get() : nullptr;
  if (controller) {
    controller->setEnabled(false);
    controller->object().setParent(objectPtr(), true);
  }
  // The clip is played even when no car controller was found.
  playClip(animation.get(), "Disc Rotation");
}

void RotatingDisc::Stop() {
  GameManager* gm = gameManager.get();
  if (pf::VehicleController* controller = gm ? gm->playerCarController.get() : nullptr)
    controller->setEnabled(true);
}

void RotatingDisc::describe(pf::ClassBuilder<RotatingDisc>& c) {
  c.field("gameManager", &RotatingDisc::gameManager);
  c.field("animation", &RotatingDisc::animation);
  c.op("Rotate", &RotatingDisc::Rotate);
  c.op("Stop", &RotatingDisc::Stop);
}
PF_REGISTER(RotatingDisc)
