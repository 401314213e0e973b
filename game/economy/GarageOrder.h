// Buying and upgrading a vehicle touch two files: the balance lives in the preferences, the unlock
// and the upgrade count in the vehicle save file. A kill between the two writes must not leave the
// vehicle unlocked and the Cash unpaid (or paid for nothing), so an order is carried out as:
//
//   1. the payment and the order ("GarageOrder": "unlock 3" / "upgrade 3 2") in one preferences
//      write, flushed at once;
//   2. the unlock or the raised count in the save file;
//   3. the order removed (with the frame's usual preferences write).
//
// A kill before 1 keeps the old state. A kill after it leaves an order the next start finds and
// finishes (finishPending, run when the garage loads its save file), which gives the new state; an
// order that had already reached the save file changes nothing the second time.
#pragma once

class VehicleData;
class EconomyManager;
class SaveLoadVehiclesData;

namespace garage_order {

// Pays the vehicle's Price in Cash and unlocks it. The caller has checked the price and balance.
void unlock(VehicleData& vehicle, EconomyManager& wallet);
// Pays the UpgradePrice in Gold and raises UpgradeNo by one.
void upgrade(VehicleData& vehicle, EconomyManager& wallet);
// Finishes an order a killed game paid for; the catalogue's records must be loaded.
void finishPending(SaveLoadVehiclesData& garage);

}  // namespace garage_order
