/*
 * Reads the bay's state each frame and shows the tick or the stripes, not both. It changes nothing
 * in the parking logic itself. The last seen palette option is kept in safe_, so the outline is
 * repainted just when the option changes.
 */
#include "game/play/ParkingOverlay.h"

#include "platform/engine/registry_fields.h"
#include "game/play/Parking.h"
#include "game/play/ParkingProgressBar.h"
#include "game/ui/CuePalette.h"

namespace {
void show(const pf::Ref<pf::SceneObject>& o, bool on) {
  if (o && o->activeSelf() != on) o->setActive(on);
}
}  // namespace

Parking* ParkingOverlay::bay() const { return parking ? parking.get() : get<Parking>(); }

bool ParkingOverlay::parked() const {
  Parking* p = bay();
  if (!p) return false;
  ParkingProgressBar* bar = p->parkingProgressBar.get();
  // A visible bar counts as well, because VehicleIsParked can start it without checking the flags.
  return (p->frontTriger && p->rearTriger) || (bar && bar->object().activeInHierarchy());
}

void ParkingOverlay::onEnable() {
  // Read first, so that the onFrame call below sets the shapes without taking the enabling for a
  // palette change.
  safe_ = CuePalette::colourBlindSafe();
  onFrame();
}

void ParkingOverlay::onFrame() {
  Parking* p = bay();
  if (!p) return;
  bool isParked = parked();
  show(tick, isParked);
  // Once parked the tick says it all; the stripes are for a vehicle still finding its place.
  show(stripes, !isParked && p->sensorContacts > 0);
  bool safe = CuePalette::colourBlindSafe();
  if (safe != safe_) {
    safe_ = safe;
    p->repaintOutline();
  }
}

void ParkingOverlay::describe(pf::ClassBuilder<ParkingOverlay>& c) {
  c.field("parking", &ParkingOverlay::parking);
  c.field("tick", &ParkingOverlay::tick);
  c.field("stripes", &ParkingOverlay::stripes);
}
PF_REGISTER(ParkingOverlay)
