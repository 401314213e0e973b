// The garage catalogue and its save file "/vehiclesInfo.dat" in the persistent data folder. On the
// parent of the garage's vehicles: loads the file when the garage starts (writing it at once if
// there is none) and saves it after every purchase and upgrade.
//
// Beyond the plain load and save: a file that cannot be read, or holds something else than a
// catalogue, is renamed to "vehiclesInfo.dat.bad-<n>" and the vehicles keep their own records (then
// saved, as on a first run); a file with fewer records than vehicles, or empty slots, replaces only
// the records it has; extra records are ignored. Each case logs one line. Saving writes a temp file
// and renames it over the old one, so a crash never leaves a torn file.
#pragma once

#include <string>

#include "game/economy/VehicleInfo.h"
#include "platform/engine/engine.h"

class SaveLoadVehiclesData : public pf::Behaviour {
 public:
  pf::Ref<pf::SceneObject> VehiclesParent;  // its children, in order, are the vehicles
  // The catalogue as last loaded or gathered for saving; index i belongs to child i.
  static inline VehicleInfoArray vehiclesInfo;

  void onStart() override;
  void Load();
  void Save();
  void GetValuesFromScripts();
  void SetValuesToScripts();

  static std::string filePath();  // the persistent data folder + "/vehiclesInfo.dat"
  static void describe(pf::ClassBuilder<SaveLoadVehiclesData>& c);

 private:
  // Set when an unreadable file could not be moved aside: the next save replaces it (and says so).
  bool badFileInPlace_ = false;
  void loadFile();
  std::string checkValues();
};
