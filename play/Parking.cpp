/*
 * Turns two sensor flags into a parked state: once frontTriger and rearTriger are both true,
 * CheckParking starts the progress bar with this object's Task. Without a bar nothing happens. The
 * bay's outline is recoloured separately through changeImgeColor.
 */
#include "play/Parking.h"

#include "platform/engine/registry_fields.h"
#include "play/ParkingProgressBar.h"
#include "play/Task.h"

void Parking::VehicleIsParked() {
  ParkingProgressBar* bar = parkingProgressBar.get();
  if (!bar) return;
  // The bar's object starts inactive, so it is switched on before progress is shown.
  bar->object().setActive(true);
  bar->ShowProgress(get<Task>());
}

void Parking::CheckParking() {
  if (frontTriger && rearTriger) VehicleIsParked();
}

namespace {
// Paints every renderer of the outline (they offer a "SetColor" operation taking a colour).
void paint(pf::SceneObject& o, pf::Color c) {
  // Checking argKind keeps a "SetColor" of another signature from being called with a colour.
  for (auto& b : o.behaviours())
    if (!b->removed())
      if (const pf::OpInfo* op = b->classInfo().op("SetColor"); op && op->argKind == pf::Arg::Kind::Color)
        op->call(*b, pf::Arg::ofColor(c));
  for (auto& child : o.children()) paint(*child, c);
}
}  // namespace

void Parking::changeImgeColor(pf::Color c) {
  if (!parkingImage) return;
  parkingImageColor = c;
  paint(*parkingImage, c);
}

void Parking::describe(pf::ClassBuilder<Parking>& c) {
  c.field("parkingProgressBar", &Parking::parkingProgressBar);
  c.field("parkingImage", &Parking::parkingImage);
  c.field("parkingImageColor", &Parking::parkingImageColor);
  c.op("VehicleIsParked", &Parking::VehicleIsParked);
  c.op("CheckParking", &Parking::CheckParking);
  c.op("changeImgeColor", &Parking::changeImgeColor);
}
PF_REGISTER(Parking)
