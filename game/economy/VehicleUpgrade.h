// One upgrade of an owned vehicle for its Gold upgrade price, up to four upgrades (a request is
// taken while UpgradeNo is 3 or less). The request opens the confirmation, the "not enough Gold"
// dialogue or the "buy it first" dialogue; the confirmation upgrades, saves the catalogue, pays and
// refreshes the garage on the same object. The record keeps its bought stats and price; each
// upgrade counted raises the ratings shown and driven (VehicleRatings.h).
#pragma once

#include "platform/engine/engine.h"

class VehicleData;

class VehicleUpgrade : public pf::Behaviour {
 public:
  static constexpr int kUpgradeLimit = 4;

  pf::Ref<pf::SceneObject> InsufficentGoldDialogue;
  pf::Ref<pf::SceneObject> UpgradekVehicleConfirmationDialogue;
  pf::Ref<pf::SceneObject> UnlockVehicleDialogue;
  pf::Ref<VehicleData> vData;  // the pending upgrade; cleared once it is carried out

  void UpgradeVehicle(VehicleData* vehicleData);
  // The garage's upgrade button: a request for the vehicle on show.
  void UpgradeVehicleOnShow();
  void UpgradeVehicleConfirmed();
  static void describe(pf::ClassBuilder<VehicleUpgrade>& c);
};
