/*
 * Applies a swatch's colour to the selected vehicle and stores it, between opening and closing the
 * dialogue object.
 */
#include "game/frontend/ChangeVehicleColor.h"

#include "game/economy/VehicleData.h"
#include "game/economy/VehiclePaint.h"
#include "game/frontend/VehicleSelection.h"
#include "platform/engine/registry_fields.h"
#include "platform/ui/controls.h"

void ChangeVehicleColor::ShowChangeColorDialogue() {
  if (changeColorDialogue) changeColorDialogue->setActive(true);
}

void ChangeVehicleColor::HideChangeColorDialogue() {
  if (changeColorDialogue) changeColorDialogue->setActive(false);
}

void ChangeVehicleColor::ChangeColor(pf::Image* image) {
  // With no image, selection or vehicle nothing is painted or stored, but the dialogue still
  // closes.
  if (image && vehicleSelection && vehicleSelection->Vehicle) {
    vehicleSelection->Vehicle->ChangeColor(image->color);
    // The selection index is passed on plus one, so index 0 is stored under 1; dropping the offset
    // would file the paint under another number.
    VehiclePaint::store(vehicleSelection->selectedVehicle + 1, image->color);
  }
  HideChangeColorDialogue();
}

void ChangeVehicleColor::describe(pf::ClassBuilder<ChangeVehicleColor>& c) {
  c.field("vehicleSelection", &ChangeVehicleColor::vehicleSelection);
  c.field("changeColorDialogue", &ChangeVehicleColor::changeColorDialogue);
  c.op("ShowChangeColorDialogue", &ChangeVehicleColor::ShowChangeColorDialogue);
  c.op("HideChangeColorDialogue", &ChangeVehicleColor::HideChangeColorDialogue);
  c.op("ChangeColor", &ChangeVehicleColor::ChangeColor);
}
PF_REGISTER(ChangeVehicleColor)
