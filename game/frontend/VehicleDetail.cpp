#include "game/frontend/VehicleDetail.h"

#include <algorithm>
#include <string>

#include "game/economy/EconomyManager.h"
#include "game/economy/VehicleData.h"
#include "game/economy/VehicleRatings.h"
#include "game/economy/VehicleUpgrade.h"
#include "platform/engine/registry_fields.h"
#include "platform/ui/controls.h"
#include "game/ui/PointBar.h"
#include "game/ui/iDetail.h"

void VehicleDetail::UpdateUI(VehicleData* vehicleData) {
  EconomyManager* wallet = EconomyManager::Instance();
  if (CashText) CashText->text = std::to_string(wallet->Earning);
  if (GoldText) GoldText->text = std::to_string(wallet->Gold);
  if (!vehicleData || !vehicleData->info) return;
  const VehicleInfo& info = *vehicleData->info;
  if (VehicleDetailImage) VehicleDetailImage->sprite = vehicleData->VehicleDetailImage;
  // The bars show the ratings driven: the bought values with every upgrade's step on them.
  const int n = info.UpgradeNo;
  if (accelerationDetail)
    accelerationDetail->SetValue(ratings::effective(info.AccelerationValue, n));
  if (speedDetail) speedDetail->SetValue(ratings::effective(info.TopSpeedValue, n));
  if (brakeDetail) brakeDetail->SetValue(ratings::effective(info.BrakingValue, n));
  if (VehicleNameText) VehicleNameText->text = info.VehicleName;
  if (LockImage) LockImage->setActive(info.VehicleLocked);
  // Strictly more Cash than the price: with exactly the price in hand the button stays hidden. A
  // negative price (a tampered save file) is never for sale.
  if (BuyButton)
    BuyButton->setActive(info.VehicleLocked && info.Price >= 0 && info.Price < wallet->Earning);
  if (VehiclePriceText) VehiclePriceText->text = std::to_string(info.Price);
  if (UpgradeText)
    UpgradeText->text = "UPGRADE " + std::to_string(info.UpgradeNo) + "/" +
                        std::to_string(VehicleUpgrade::kUpgradeLimit);
  if (UpgradePoints)
    UpgradePoints->setBarValue(1 + std::clamp(info.UpgradeNo, 0, VehicleUpgrade::kUpgradeLimit));
}

void VehicleDetail::describe(pf::ClassBuilder<VehicleDetail>& c) {
  c.field("VehicleDetailImage", &VehicleDetail::VehicleDetailImage);
  c.field("accelerationDetail", &VehicleDetail::accelerationDetail);
  c.field("speedDetail", &VehicleDetail::speedDetail);
  c.field("brakeDetail", &VehicleDetail::brakeDetail);
  c.field("VehicleNameText", &VehicleDetail::VehicleNameText);
  c.field("VehiclePriceText", &VehicleDetail::VehiclePriceText);
  c.field("BuyButton", &VehicleDetail::BuyButton);
  c.field("LockImage", &VehicleDetail::LockImage);
  c.field("UpgradeText", &VehicleDetail::UpgradeText);
  c.field("UpgradePoints", &VehicleDetail::UpgradePoints);
  c.field("CashText", &VehicleDetail::CashText);
  c.field("GoldText", &VehicleDetail::GoldText);
  c.op("UpdateUI", &VehicleDetail::UpdateUI);
}
PF_REGISTER(VehicleDetail)
