// Buying a locked vehicle for its Cash price, in two steps: the request opens the confirmation (or
// the "not enough Cash" dialogue); the confirmation unlocks, saves the catalogue, pays and
// refreshes the garage on the same object.
#pragma once

#include "platform/engine/engine.h"

class VehicleData;

class VehicleUnlock : public pf::Behaviour {
 public:
  pf::Ref<pf::SceneObject> InsufficentCashDialogue;
  pf::Ref<pf::SceneObject> UnlockVehicleConfirmationDialogue;
  pf::Ref<VehicleData> vData;  // the pending purchase; cleared once it is carried out

  void UnlockVehicle(VehicleData* vehicleData);
  // The garage's buy button: a request for the vehicle on show.
  void UnlockVehicleOnShow();
  void UnlockVehicleConfirmed();
  static void describe(pf::ClassBuilder<VehicleUnlock>& c);
};
