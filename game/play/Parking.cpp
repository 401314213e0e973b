/*
 * Starts or hides the bay's progress bar and paints its outline. The sensors set the two flags and
 * then call in here. From there the bar runs its own fill, which hiding the bar cancels.
 */
#include "game/play/Parking.h"

#include "platform/engine/registry_fields.h"
#include "game/play/Paint.h"
#include "game/play/ParkingProgressBar.h"
#include "game/play/Task.h"
#include "game/ui/CuePalette.h"

void Parking::VehicleIsParked() {
  ParkingProgressBar* bar = parkingProgressBar.get();
  if (!bar) return;
  // The level piece builds the bar inactive, so it is switched on before its fill is started.
  bar->object().setActive(true);
  bar->ShowProgress(get<Task>());
}

void Parking::VehicleLeft() {
  ParkingProgressBar* bar = parkingProgressBar.get();
  // Hiding the bar stops its fill and resets it (its disable hook).
  if (bar && bar->object().activeSelf()) bar->object().setActive(false);
}

void Parking::CheckParking() {
  if (frontTriger && rearTriger) VehicleIsParked();
}

void Parking::changeImgeColor(pf::Color c) {
  if (!parkingImage) return;
  parkingImageColor = c;
  recoloured_ = true;
  paintRenderers(*parkingImage, CuePalette::shown(c));
}

// Until the first recolour, parkingImageColor may hold just its default white, and painting that
// would overwrite the colours the outline was built with.
void Parking::repaintOutline() {
  if (parkingImage && recoloured_)
    paintRenderers(*parkingImage, CuePalette::shown(parkingImageColor));
}

void Parking::describe(pf::ClassBuilder<Parking>& c) {
  c.field("parkingProgressBar", &Parking::parkingProgressBar);
  c.field("parkingImage", &Parking::parkingImage);
  c.field("parkingImageColor", &Parking::parkingImageColor);
  c.op("VehicleIsParked", &Parking::VehicleIsParked);
  c.op("CheckParking", &Parking::CheckParking);
  c.op("VehicleLeft", &Parking::VehicleLeft);
  c.op("changeImgeColor", &Parking::changeImgeColor);
}
PF_REGISTER(Parking)
