#include "game/frontend/VehicleDetail.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "game/economy/EconomyManager.h"
#include "game/economy/VehicleData.h"
#include "game/economy/VehicleRatings.h"
#include "game/economy/VehicleUpgrade.h"
#include "game/ui/PointBar.h"
#include "game/ui/SlidingNumber.h"
#include "game/ui/iDetail.h"
#include "platform/engine/registry_fields.h"
#include "platform/ui/controls.h"

namespace {

// A balance that changes while the garage shows it (a purchase or an upgrade paid) slides from
// what is on show to its new value; the first time it is written at once.
void showBalance(pf::Text* label, int value, int& last) {
  if (!label) return;
  bool changed = last >= 0 && value != last && label->object().activeInHierarchy();
  last = value;
  SlidingNumber* slide = label->get<SlidingNumber>();
  if (!changed) {
    if (slide) label->object().removeBehaviour(slide);
    label->text = std::to_string(value);
    return;
  }
  if (!slide) {
    char* end = nullptr;
    long shown = std::strtol(label->text.c_str(), &end, 10);
    slide = label->object().addBehaviour<SlidingNumber>();
    slide->currentNumber = end && *end == '\0' ? float(shown) : float(value);
  }
  slide->SetNumber(float(value));
}

}  // namespace

void VehicleDetail::UpdateUI(VehicleData* vehicleData) {
  EconomyManager* wallet = EconomyManager::Instance();
  showBalance(CashText.get(), wallet->Earning, shownCash_);
  showBalance(GoldText.get(), wallet->Gold, shownGold_);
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
  // A vehicle already bought is not for sale again.
  if (VehiclePriceText) {
    VehiclePriceText->text = info.VehicleLocked ? std::to_string(info.Price) : "OWNED";
    if (PriceIcon) {
      if (!priceShift_) {
        if (auto* rt = VehiclePriceText->object().get<pf::RectTransform>())
          priceShift_ = rt->anchoredPosition.x;
      }
      PriceIcon->setActive(info.VehicleLocked);
      if (auto* rt = VehiclePriceText->object().get<pf::RectTransform>())
        rt->setAnchoredPosition({info.VehicleLocked ? *priceShift_ : 0, rt->anchoredPosition.y});
    }
  }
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
  c.field("PriceIcon", &VehicleDetail::PriceIcon);
  c.field("BuyButton", &VehicleDetail::BuyButton);
  c.field("LockImage", &VehicleDetail::LockImage);
  c.field("UpgradeText", &VehicleDetail::UpgradeText);
  c.field("UpgradePoints", &VehicleDetail::UpgradePoints);
  c.field("CashText", &VehicleDetail::CashText);
  c.field("GoldText", &VehicleDetail::GoldText);
  c.op("UpdateUI", &VehicleDetail::UpdateUI);
}
PF_REGISTER(VehicleDetail)
