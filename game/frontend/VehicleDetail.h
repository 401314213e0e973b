// The garage's detail panel: picture, stat meters, name, price, lock badge and buy button of one
// vehicle. Every reference is optional.
#pragma once

#include <optional>

#include "platform/engine/engine.h"

namespace pf {
class Image;
class Text;
}  // namespace pf

class VehicleData;
class iDetail;
class PointBar;

class VehicleDetail : public pf::Behaviour {
 public:
  pf::Ref<pf::Image> VehicleDetailImage;
  pf::Ref<iDetail> accelerationDetail;
  pf::Ref<iDetail> speedDetail;
  pf::Ref<iDetail> brakeDetail;
  pf::Ref<pf::Text> VehicleNameText;
  pf::Ref<pf::Text> VehiclePriceText;
  // The coin beside the price: shown only while there is a price, with the price beside it;
  // "OWNED" stands alone in the middle of the price's row.
  pf::Ref<pf::SceneObject> PriceIcon;
  pf::Ref<pf::SceneObject> BuyButton;
  pf::Ref<pf::SceneObject> LockImage;
  // Beside the authored detail: the upgrade count and the wallet, so the player sees what a
  // purchase or an upgrade costs against what is in hand.
  pf::Ref<pf::Text> UpgradeText;
  // The upgrade count as a row of marks. The row's first and last children are blank spacers: a
  // point row never draws its whole length or nothing, so the marks sit between the two.
  pf::Ref<PointBar> UpgradePoints;
  pf::Ref<pf::Text> CashText;
  pf::Ref<pf::Text> GoldText;

  void UpdateUI(VehicleData* vehicleData);
  static void describe(pf::ClassBuilder<VehicleDetail>& c);

 private:
  int shownCash_ = -1, shownGold_ = -1;  // the balances last written (-1: none yet)
  std::optional<float> priceShift_;       // the price's authored place beside the coin
};
