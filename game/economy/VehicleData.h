// One vehicle of the garage: its detail picture, its body paint and its VehicleInfo record. The
// record is shared with the catalogue (SaveLoadVehiclesData::vehiclesInfo) and the save file, so an
// unlock or an upgrade made here is what the next save writes.
#pragma once

#include <memory>
#include <string>

#include "game/economy/VehicleInfo.h"
#include "platform/engine/engine.h"

class VehicleData : public pf::Behaviour {
 public:
  std::string VehicleDetailImage;  // sprite shown in the garage's detail panel
  // The body paint that recolouring changes: an object whose renderer has a "SetColor" operation
  // (colour argument). Unset: the renderers on this vehicle's own object.
  pf::Ref<pf::SceneObject> bodyMaterial;
  std::shared_ptr<VehicleInfo> info;  // the authored record until a save file is loaded

  // The paint only; the colour is not part of the record (the garage keeps it in VehiclePaint).
  void ChangeColor(pf::Color color);
  // Clears VehicleLocked, then saves the catalogue (the parent's SaveLoadVehiclesData).
  void UnlockVehicle();
  // Raises UpgradeNo by one, then saves the catalogue. Stats and prices stay as they are.
  void SetUpgradeValues();
  void setVehicleInfo(std::shared_ptr<VehicleInfo> value) { info = std::move(value); }
  std::shared_ptr<VehicleInfo> getVehicleInfo() const { return info; }

  static void describe(pf::ClassBuilder<VehicleData>& c);

 private:
  void saveCatalogue();
};
