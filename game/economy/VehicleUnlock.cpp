#include "game/economy/VehicleUnlock.h"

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
void showDialogue(const pf::Ref<pf::SceneObject>& o) { Dialogue::showOn(o); }

// A save record is outside data: a negative price would turn the payment into a gift.
bool priceIsSound(const VehicleInfo& info) {
  if (info.Price >= 0) return true;
  pf::Log::warning("Vehicle " + info.VehicleName + " has a negative price (" +
                   std::to_string(info.Price) + "); not sold");
  return false;
}
}  // namespace

void VehicleUnlock::UnlockVehicle(VehicleData* vehicleData) {
  if (!vehicleData || !vehicleData->info || !vehicleData->info->VehicleLocked) return;
  if (!priceIsSound(*vehicleData->info)) return;
  // Read straight from the store, which the wallet keeps equal to its balance.
  if (pf::Prefs::getIntIn("Cash", 0, 0, INT32_MAX) < vehicleData->info->Price) {
    showDialogue(InsufficentCashDialogue);
    return;
  }
  showDialogue(UnlockVehicleConfirmationDialogue);
  vData = vehicleData;
}

void VehicleUnlock::UnlockVehicleOnShow() {
  if (auto* garage = get<VehicleOnShow>()) UnlockVehicle(garage->vehicleOnShow());
}

void VehicleUnlock::UnlockVehicleConfirmed() {
  // One request, one purchase: a second accept (a double tap while the dialogue closes) or an
  // accept with no request finds nothing pending; a balance spent meanwhile buys nothing.
  VehicleData* v = vData.get();
  vData = nullptr;
  if (!v || !v->info || !v->info->VehicleLocked || !priceIsSound(*v->info)) return;
  EconomyManager* wallet = EconomyManager::Instance();
  if (wallet->Earning < v->info->Price) return;
  garage_order::unlock(*v, *wallet);
  if (auto* garage = get<VehicleOnShow>()) garage->refreshVehicleOnShow();
}

void VehicleUnlock::describe(pf::ClassBuilder<VehicleUnlock>& c) {
  c.field("InsufficentCashDialogue", &VehicleUnlock::InsufficentCashDialogue);
  c.field("UnlockVehicleConfirmationDialogue", &VehicleUnlock::UnlockVehicleConfirmationDialogue);
  c.op("UnlockVehicle", &VehicleUnlock::UnlockVehicle);
  c.op("UnlockVehicleOnShow", &VehicleUnlock::UnlockVehicleOnShow);
  c.op("UnlockVehicleConfirmed", &VehicleUnlock::UnlockVehicleConfirmed);
}
PF_REGISTER(VehicleUnlock)
