/*
 * Makes a payment in one store and its effect in another behave as one step, with the text under
 * kKey as the note between them. unlock() and upgrade() take the money, write the note, apply the
 * change and delete the note; finishPending() reads a leftover note and applies what is missing.
 * The note names the vehicle by its child index, so it holds only while the garage's children keep
 * their order.
 */
#include "game/economy/GarageOrder.h"

#include <climits>
#include <cstdio>
#include <string>

#include "game/economy/EconomyManager.h"
#include "game/economy/SaveLoadVehiclesData.h"
#include "game/economy/VehicleData.h"
#include "platform/misc/log.h"
#include "platform/store/prefs.h"

namespace garage_order {

namespace {

constexpr const char* kKey = "GarageOrder";

// The vehicle's place in its garage (the parent carrying the catalogue), or -1.
int placeOf(VehicleData& v) {
  pf::SceneObject* parent = v.object().parent();
  if (!parent || !parent->get<SaveLoadVehiclesData>()) return -1;
  for (size_t i = 0; i < parent->childCount(); ++i)
    if (parent->child(i) == v.objectPtr()) return int(i);
  return -1;
}

// Step 1: the payment (already set in the store by the wallet) and the order, in one write.
void record(const std::string& order) {
  pf::Prefs::setString(kKey, order);
  if (!pf::Prefs::flush() && pf::Prefs::savingAllowed())
    pf::Log::warning("The payment for " + order + " could not be written before the purchase");
}

}  // namespace

void unlock(VehicleData& v, EconomyManager& wallet) {
  if (!v.info) return;
  int place = placeOf(v);
  wallet.SubtractEarning(v.info->Price);
  // Without a place no later start could find the vehicle, so no order is recorded.
  if (place >= 0) record("unlock " + std::to_string(place));
  v.UnlockVehicle();
  pf::Prefs::deleteKey(kKey);
}

void upgrade(VehicleData& v, EconomyManager& wallet) {
  if (!v.info) return;
  int place = placeOf(v);
  wallet.SubtractGold(v.info->UpgradePrice);
  // The order holds the count to reach and not "one more", so applying it twice cannot upgrade
  // twice. At INT32_MAX the count stays where it is.
  int next = v.info->UpgradeNo < INT32_MAX ? v.info->UpgradeNo + 1 : INT32_MAX;
  if (place >= 0) record("upgrade " + std::to_string(place) + " " + std::to_string(next));
  v.SetUpgradeValues();
  pf::Prefs::deleteKey(kKey);
}

void finishPending(SaveLoadVehiclesData& garage) {
  if (!pf::Prefs::hasKey(kKey)) return;
  std::string order = pf::Prefs::getString(kKey);
  int place = -1, count = -1;
  char extra = 0;
  VehicleData* v = nullptr;
  // The trailing %c catches extra text: "unlock 3" converts one item and is accepted, "unlock 3 x"
  // converts two and is refused.
  bool isUnlock = std::sscanf(order.c_str(), "unlock %d %c", &place, &extra) == 1;
  bool isUpgrade =
      !isUnlock && std::sscanf(order.c_str(), "upgrade %d %d %c", &place, &count, &extra) == 2;
  if ((isUnlock || isUpgrade) && garage.VehiclesParent && place >= 0 &&
      size_t(place) < garage.VehiclesParent->childCount())
    v = garage.VehiclesParent->child(size_t(place))->get<VehicleData>();
  if (!v || !v->info || (isUpgrade && count < 1)) {
    pf::Log::warning("A garage order that cannot be carried out was dropped: '" + order + "'");
  } else if (isUnlock && v->info->VehicleLocked) {
    pf::Log::info("Finishing the purchase of " + v->info->VehicleName + " paid before a stop");
    v->UnlockVehicle();
  } else if (isUpgrade && v->info->UpgradeNo < count) {
    pf::Log::info("Finishing the upgrade of " + v->info->VehicleName + " paid before a stop");
    // "upgrade 3 2" takes child 3 from 1 to 2; a count already at 2 does not get here.
    v->info->UpgradeNo = count;
    garage.Save();
  }
  // Finished and refused orders are removed alike, or they would come back at the next start.
  pf::Prefs::deleteKey(kKey);
  pf::Prefs::flush();
}

}  // namespace garage_order
