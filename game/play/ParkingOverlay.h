// Shapes over a parking bay for players who cannot tell its outline's colours apart: diagonal
// stripes across the bay while something stands in one of its sensors, and a tick once the vehicle
// is parked (nose and tail in, or the bay's bar filling). It also repaints the outline when the
// colour-blind-safe palette is switched, so the change shows at once, even while paused.
#pragma once

#include "platform/engine/object.h"

class Parking;

class ParkingOverlay : public pf::Behaviour {
 public:
  pf::Ref<Parking> parking;  // empty: the Parking on this object
  pf::Ref<pf::SceneObject> tick;
  pf::Ref<pf::SceneObject> stripes;

  bool parked() const;
  void onEnable() override;
  void onFrame() override;
  static void describe(pf::ClassBuilder<ParkingOverlay>& c);

 private:
  Parking* bay() const;
  bool safe_ = false;
};
