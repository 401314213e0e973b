// The panel that puts one vehicle on show (the garage). The buy and upgrade buttons sit on the
// same object and act on the vehicle it shows, then have it show the new state; they know the
// panel only through this, so the shop does not depend on the garage's screen.
#pragma once

class VehicleData;

class VehicleOnShow {
 public:
  virtual VehicleData* vehicleOnShow() const = 0;
  // Shows the vehicle's state again after a purchase or an upgrade.
  virtual void refreshVehicleOnShow() = 0;

 protected:
  ~VehicleOnShow() = default;
};
