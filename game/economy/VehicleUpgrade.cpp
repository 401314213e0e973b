/*
 * Sells one upgrade in two steps joined by vData. UpgradeVehicle tests the request and, when it
 * can be met, leaves the vehicle pending; UpgradeVehicleConfirmed takes it out again, repeats the
 * tests on the record and hands the order to garage_order. UpgradeVehicleOnShow feeds the first
 * step from the VehicleOnShow on the same object.
 */
#include "game/economy/VehicleUpgrade.h"

#include <cstdint>
#include <string>

#include "game/economy/EconomyManager.h"
#include "game/economy/GarageOrder.h"
#include "game/economy/VehicleData.h"
#include "game/economy/VehicleOnShow.h"
#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"
#include "platform/store/prefs.h"
#include "game/ui/Dialogue.h"

namespace {
void showUpgradeDialogue(const pf::Ref<pf::SceneObject>& o) { Dialogue::showOn(o); }

// A price of -50 would pass both balance tests even with no Gold, so a negative price stops the
// order here; zero is accepted.
bool upgradePriceIsSound(const VehicleInfo& info) {
  if (info.UpgradePrice >= 0) return true;
  pf::Log::warning("Vehicle " + info.VehicleName + " has a negative upgrade price (" +
                   std::to_string(info.UpgradePrice) + "); not upgraded");
  return false;
}

bool belowLimit(const VehicleInfo& info) { return info.UpgradeNo < VehicleUpgrade::kUpgradeLimit; }
}  // namespace

void VehicleUpgrade::UpgradeVehicle(VehicleData* vehicleData) {
  if (!vehicleData || !vehicleData->info) return;
  const VehicleInfo& info = *vehicleData->info;
  // Tested before the lock, so a locked record already at the limit opens no dialogue either.
  if (!belowLimit(info)) return;  // fully upgraded: nothing to say
  if (info.VehicleLocked) {
    showUpgradeDialogue(UnlockVehicleDialogue);
    return;
  }
  if (!upgradePriceIsSound(info)) return;
  // A balance equal to the price is enough, here and at the confirmation: 500 Gold meets a price
  // of 500, 499 does not.
  if (pf::Prefs::getIntIn("Gold", 0, 0, INT32_MAX) >= info.UpgradePrice) {
    showUpgradeDialogue(UpgradekVehicleConfirmationDialogue);
    vData = vehicleData;
  } else {
    showUpgradeDialogue(InsufficentGoldDialogue);
  }
}

void VehicleUpgrade::UpgradeVehicleOnShow() {
  if (auto* garage = get<VehicleOnShow>()) UpgradeVehicle(garage->vehicleOnShow());
}

void VehicleUpgrade::UpgradeVehicleConfirmed() {
  // As for the purchase: each request is carried out at most once, and only while it still holds.
  VehicleData* v = vData.get();
  // Cleared before the tests, so a request that fails one of them is dropped as well and needs a
  // new UpgradeVehicle call.
  vData = nullptr;
  if (!v || !v->info || v->info->VehicleLocked || !belowLimit(*v->info) ||
      !upgradePriceIsSound(*v->info))
    return;
  EconomyManager* wallet = EconomyManager::Instance();
  if (wallet->Gold < v->info->UpgradePrice) return;
  garage_order::upgrade(*v, *wallet);
  if (auto* garage = get<VehicleOnShow>()) garage->refreshVehicleOnShow();
}

void VehicleUpgrade::describe(pf::ClassBuilder<VehicleUpgrade>& c) {
  c.field("InsufficentGoldDialogue", &VehicleUpgrade::InsufficentGoldDialogue);
  c.field("UpgradekVehicleConfirmationDialogue",
          &VehicleUpgrade::UpgradekVehicleConfirmationDialogue);
  c.field("UnlockVehicleDialogue", &VehicleUpgrade::UnlockVehicleDialogue);
  c.op("UpgradeVehicle", &VehicleUpgrade::UpgradeVehicle);
  c.op("UpgradeVehicleOnShow", &VehicleUpgrade::UpgradeVehicleOnShow);
  c.op("UpgradeVehicleConfirmed", &VehicleUpgrade::UpgradeVehicleConfirmed);
}
PF_REGISTER(VehicleUpgrade)
