// One vehicle of the garage: its name, stats, price, lock state and upgrade count. The catalogue
// array, each vehicle's VehicleData and the save file all hold the same records (shared, not
// copied), so an unlock or upgrade made through one is what the next save writes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pf {
template <class R>
class RecordBuilder;
}

struct VehicleInfo {
  // Declaration order is the member order in the save file.
  std::string VehicleName;
  float AccelerationValue = 0;  // percent, 0 to 100
  float TopSpeedValue = 0;
  float BrakingValue = 0;
  float DownforceValue = 0;
  float SuspentionValue = 0;
  float HandlingValue = 0;
  int32_t Price = 0;  // Cash to unlock
  bool VehicleLocked = false;
  int32_t UpgradeNo = 0;
  int32_t UpgradePrice = 0;  // Gold per upgrade

  // A record without a name (written and read as a null string); VehicleName is then empty.
  bool VehicleNameIsNull = false;

  // The eleven members as authored values of a vehicle's `info` (defined in VehicleData.cpp).
  static void describeRecord(pf::RecordBuilder<VehicleInfo>& b);
};

// Index i holds the record of the garage's child i; nullptr is an empty element.
using VehicleInfoArray = std::vector<std::shared_ptr<VehicleInfo>>;
