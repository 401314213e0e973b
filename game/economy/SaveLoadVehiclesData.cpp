#include "game/economy/SaveLoadVehiclesData.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "game/economy/GarageOrder.h"
#include "game/economy/VehicleData.h"
#include "game/economy/VehicleSaveFile.h"
#include "game/ui/start_order.h"
#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"
#include "platform/store/prefs.h"

using pf::Log;

std::string SaveLoadVehiclesData::filePath() { return pf::Prefs::dataDir() + "/vehiclesInfo.dat"; }

void SaveLoadVehiclesData::onStart() { Load(); }

void SaveLoadVehiclesData::Load() {
  loadFile();
  // A purchase paid for just before the last game stopped is finished now that the records are in.
  garage_order::finishPending(*this);
}

void SaveLoadVehiclesData::loadFile() {
  const std::string path = filePath();
  VehicleSaveFile::LoadResult file = VehicleSaveFile::load(path);
  if (file.status == VehicleSaveFile::LoadStatus::Missing) {
    Log::info("File Not Found");
    Save();
    return;
  }
  if (file.status == VehicleSaveFile::LoadStatus::Error) {
    // Keep the player's file for support instead of writing over it, and go on as on a first run.
    std::string error = pf::Prefs::notSavingReason();
    std::string aside =
        pf::Prefs::savingAllowed() ? VehicleSaveFile::moveAside(path, &error) : std::string();
    if (aside.empty()) {
      Log::error("Vehicle save file unreadable (" + file.message + ") and not moved aside (" +
                 error + "); using the garage's own records, the next save replaces it");
      badFileInPlace_ = true;
      GetValuesFromScripts();
      return;
    }
    Log::warning("Vehicle save file unreadable (" + file.message + "); kept as " + aside +
                 ", using the garage's own records");
    Save();
    return;
  }

  vehiclesInfo = std::move(file.vehicles);
  bool saveNow = false;
  if (std::string fixed = checkValues(); !fixed.empty()) {
    // The file as it was is kept; the next save writes the values used.
    std::string error;
    std::string aside =
        pf::Prefs::savingAllowed() ? VehicleSaveFile::moveAside(path, &error) : std::string();
    Log::warning("Vehicle save file " + path + " holds values out of range (" + fixed + "); " +
                 (aside.empty() ? "using the nearest sensible ones"
                                : "kept as " + aside + ", using the nearest sensible ones"));
    saveNow = !aside.empty();
  }
  const size_t children = VehiclesParent ? VehiclesParent->childCount() : 0;
  size_t empty = 0;
  for (size_t i = 0; i < vehiclesInfo.size() && i < children; ++i) empty += !vehiclesInfo[i];
  const bool whole = vehiclesInfo.size() == children && empty == 0;
  SetValuesToScripts();
  if (!whole) {
    Log::warning("Vehicle save file holds " + std::to_string(vehiclesInfo.size()) + " records (" +
                 std::to_string(empty) + " empty) for " + std::to_string(children) +
                 " vehicles; the vehicles it does not cover keep their own records");
    GetValuesFromScripts();  // the catalogue mirrors the garage again, so the next save is whole
  }
  Log::info("Data Load");
  if (saveNow) Save();
}

// Stats are percentages; prices and the upgrade count are never negative. A stat that is not a
// number at all takes the garage's own value for it. Returns what was changed, "" if nothing.
std::string SaveLoadVehiclesData::checkValues() {
  std::string fixed;
  auto note = [&](size_t i, const char* what, const std::string& was) {
    if (fixed.size() < 400)
      fixed += (fixed.empty() ? "" : ", ") + std::string("vehicle ") + std::to_string(i + 1) + " " +
               what + " " + was;
  };
  for (size_t i = 0; i < vehiclesInfo.size(); ++i) {
    VehicleInfo* v = vehiclesInfo[i].get();
    if (!v) continue;
    const VehicleInfo* own = nullptr;
    if (VehiclesParent && i < VehiclesParent->childCount())
      if (VehicleData* d = VehiclesParent->child(i)->get<VehicleData>()) own = d->info.get();
    struct Stat {
      const char* name;
      float VehicleInfo::*field;
    };
    static const Stat stats[] = {{"AccelerationValue", &VehicleInfo::AccelerationValue},
                                 {"TopSpeedValue", &VehicleInfo::TopSpeedValue},
                                 {"BrakingValue", &VehicleInfo::BrakingValue},
                                 {"DownforceValue", &VehicleInfo::DownforceValue},
                                 {"SuspentionValue", &VehicleInfo::SuspentionValue},
                                 {"HandlingValue", &VehicleInfo::HandlingValue}};
    for (const Stat& st : stats) {
      float& x = v->*st.field;
      if (x >= 0 && x <= 100) continue;
      note(i, st.name, std::isnan(x) ? "NaN" : std::to_string(x));
      x = std::isnan(x) ? (own ? std::clamp(own->*st.field, 0.0f, 100.0f) : 0.0f)
                        : std::clamp(x, 0.0f, 100.0f);
    }
    for (auto [name, field] :
         {std::pair{"Price", &VehicleInfo::Price}, std::pair{"UpgradeNo", &VehicleInfo::UpgradeNo},
          std::pair{"UpgradePrice", &VehicleInfo::UpgradePrice}}) {
      int32_t& x = v->*field;
      if (x >= 0) continue;
      note(i, name, std::to_string(x));
      x = own && name != std::string_view("UpgradeNo") ? std::max(own->*field, 0) : 0;
    }
  }
  return fixed;
}

void SaveLoadVehiclesData::Save() {
  GetValuesFromScripts();
  // Another game holds the folder, or it cannot be written: the notice was given when it opened
  // (or is given now, for a folder removed while playing that cannot be had again).
  if (!pf::Prefs::readyToWrite()) return;
  const std::string path = filePath();
  if (badFileInPlace_) Log::warning("Replacing the unreadable vehicle save file " + path);
  std::string error;
  if (!VehicleSaveFile::save(path, vehiclesInfo, &error)) {
    Log::error("Vehicle data not saved: " + error);
    pf::Prefs::reportSaveFailure("the data folder " + pf::Prefs::dataDir() + " cannot be written");
    return;
  }
  badFileInPlace_ = false;
  Log::info("Data Saved");
}

void SaveLoadVehiclesData::GetValuesFromScripts() {
  VehicleInfoArray gathered;
  if (VehiclesParent) {
    gathered.reserve(VehiclesParent->childCount());
    for (auto& child : VehiclesParent->children()) {
      VehicleData* data = child->get<VehicleData>();
      gathered.push_back(data ? data->info : nullptr);
    }
  }
  vehiclesInfo = std::move(gathered);
}

void SaveLoadVehiclesData::SetValuesToScripts() {
  if (!VehiclesParent) return;
  // By position; only the records the catalogue has, and never an empty one.
  for (size_t i = 0; i < VehiclesParent->childCount() && i < vehiclesInfo.size(); ++i) {
    if (!vehiclesInfo[i]) continue;
    if (VehicleData* data = VehiclesParent->child(i)->get<VehicleData>())
      data->info = vehiclesInfo[i];
  }
}

void SaveLoadVehiclesData::describe(pf::ClassBuilder<SaveLoadVehiclesData>& c) {
  c.startPriority(pc::StartOrder::VehicleCatalogue);
  c.field("VehiclesParent", &SaveLoadVehiclesData::VehiclesParent);
  c.op("Load", &SaveLoadVehiclesData::Load);
  c.op("Save", &SaveLoadVehiclesData::Save);
  c.op("GetValuesFromScripts", &SaveLoadVehiclesData::GetValuesFromScripts);
  c.op("SetValuesToScripts", &SaveLoadVehiclesData::SetValuesToScripts);
}
PF_REGISTER(SaveLoadVehiclesData)
