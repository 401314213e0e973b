// The garage: browsing, the direct buy and the confirmed purchase and upgrade against the wallet,
// each change saved at once; a request is carried out at most once, and never for free.
#include "fixture.h"
#include "game/economy/EconomyManager.h"
#include "game/economy/SaveLoadVehiclesData.h"
#include "game/economy/VehicleData.h"
#include "game/economy/VehicleSaveFile.h"
#include "game/economy/VehicleUnlock.h"
#include "game/economy/VehicleUpgrade.h"
#include "game/frontend/ChangeVehicleColor.h"
#include "game/frontend/SelectionManager.h"
#include "game/frontend/VehicleSelection.h"
#include "platform/render/components.h"

using frontend_test::Front;
using pf::Prefs;

namespace {

const char* kPanel = "Canvas/Vehicle Selection";

struct Garage : Front {
  VehicleSelection* vs = nullptr;
  VehicleUnlock* unlock = nullptr;
  VehicleUpgrade* upgrade = nullptr;

  void SetUp() override {
    Front::SetUp();
    bootShipped();
  }
  // The menu scene with the given wallet, on the garage.
  void openGarage(int cash, int gold = 0) {
    Prefs::setInt("Cash", cash);
    Prefs::setInt("Gold", gold);
    Prefs::setString("PlayerName", "Tester");  // no first-run prompt over the menu
    Prefs::setInt("ShowSettingDialogue", 1);
    Prefs::setString("Controls", "Steering");
    ASSERT_TRUE(engine->openScene("Selection"));
    frames(2);
    key(pf::Key::Return, true);  // the main menu goes on to the garage on release
    key(pf::Key::Return, false);
    frames(1);
    ASSERT_TRUE(active(kPanel));
    vs = find(kPanel)->get<VehicleSelection>();
    unlock = find(kPanel)->get<VehicleUnlock>();
    upgrade = find(kPanel)->get<VehicleUpgrade>();
    ASSERT_TRUE(vs && unlock && upgrade && vs->Vehicle);
  }
  VehicleInfo& record(int index) { return *vs->Vehicles[size_t(index)]->get<VehicleData>()->info; }
  // The second vehicle on show, priced as given.
  void showSecond(int price) {
    record(1).Price = price;
    key(pf::Key::Right, true);
    key(pf::Key::Right, false);
    ASSERT_EQ(vs->selectedVehicle, 1);
  }
  bool showing(const std::string& path) { return active(path); }
  bool dialogueOpen(const std::string& name) { return active("Canvas/" + name); }
  // Whatever the save file now holds for the vehicle at index.
  VehicleInfo saved(int index) {
    auto r = VehicleSaveFile::load(SaveLoadVehiclesData::filePath());
    EXPECT_EQ(r.status, VehicleSaveFile::LoadStatus::Ok) << r.message;
    if (index >= int(r.vehicles.size()) || !r.vehicles[size_t(index)]) return {};
    return *r.vehicles[size_t(index)];
  }
  int cash() { return EconomyManager::Instance()->Earning; }
  int gold() { return EconomyManager::Instance()->Gold; }
};

TEST_F(Garage, ArrowsAndKeysBrowseAndHideAtTheEnds) {
  openGarage(0);
  const std::string left = std::string(kPanel) + "/Previous", right = std::string(kPanel) + "/Next";
  EXPECT_EQ(vs->selectedVehicle, 0);
  EXPECT_TRUE(!showing(left) && showing(right));
  key(pf::Key::Right, true);
  EXPECT_EQ(vs->selectedVehicle, 0);  // keys act on release
  key(pf::Key::Right, false);
  EXPECT_EQ(vs->selectedVehicle, 1);
  EXPECT_TRUE(showing(left) && showing(right));
  for (int i = 0; i < 10 && showing(right); ++i) click(right);
  vs->RightArrowButton();  // at the end: nothing
  int last = int(vs->Vehicles.size()) - 1;
  EXPECT_EQ(vs->selectedVehicle, last);
  EXPECT_TRUE(showing(left) && !showing(right));
  // Only the vehicle on show is active, and it is the one the detail panel describes.
  for (int i = 0; i <= last; ++i) EXPECT_EQ(vs->Vehicles[size_t(i)]->activeSelf(), i == last);
  EXPECT_EQ(find(std::string(kPanel) + "/Bottom Bar/Name")->get<pf::Text>()->text,
            record(last).VehicleName);
  EXPECT_EQ(find(std::string(kPanel) + "/Bottom Bar/Price/Amount")->get<pf::Text>()->text,
            std::to_string(record(last).Price));
}

TEST_F(Garage, BuyingFor500WithCashAroundThePrice) {
  // The direct buy needs strictly more than the price; the confirmed purchase takes exactly it.
  struct Row {
    int cash;
    bool buyButton, directBuys;
    const char* dialogue;  // what the confirmed purchase's request opens
  };
  const Row rows[] = {
      {499, false, false, "Insufficent Cash"},
      {500, false, false, "Unlock Confirmation"},
      {501, true, true, "Unlock Confirmation"},
  };
  const std::string buy = std::string(kPanel) + "/Bottom Bar/Buy Now";
  for (const Row& r : rows) {
    SCOPED_TRACE(r.cash);
    for (bool direct : {true, false}) {
      SCOPED_TRACE(direct ? "direct" : "confirmed");
      TearDown();
      SetUp();
      openGarage(r.cash);
      showSecond(500);
      EXPECT_EQ(showing(buy), r.buyButton);
      EXPECT_TRUE(showing(std::string(kPanel) + "/Bottom Bar/Unlock"));  // the lock badge
      bool bought;
      if (direct) {
        vs->BuyVehicle();
        bought = r.directBuys;
      } else {
        click(std::string(kPanel) + "/Bottom Bar/Unlock");
        EXPECT_TRUE(dialogueOpen(r.dialogue));
        bought = std::string(r.dialogue) == "Unlock Confirmation";
        if (bought) click("Canvas/Unlock Confirmation/Card/Yes Button");
      }
      EXPECT_EQ(record(1).VehicleLocked, !bought);
      EXPECT_EQ(cash(), bought ? r.cash - 500 : r.cash);
      EXPECT_EQ(Prefs::getInt("Cash", -1), cash());
      EXPECT_EQ(saved(1).VehicleLocked, !bought);  // written at once
      EXPECT_FALSE(showing(buy) && bought);
      EXPECT_EQ(showing(std::string(kPanel) + "/Bottom Bar/Unlock"), !bought);
      frames(1);
      EXPECT_EQ(find(std::string(kPanel) + "/Bottom Bar/Price/Amount")->get<pf::Text>()->text,
                bought ? "OWNED" : "500")
          << "a bought vehicle is not priced";
      EXPECT_EQ(showing(std::string(kPanel) + "/Bottom Bar/Price/Coin"), !bought);
      frames(11);  // the confirmation closes after its transition
      EXPECT_FALSE(dialogueOpen("Unlock Confirmation"));
    }
  }
}

TEST_F(Garage, AConfirmationIsCarriedOutOnceAndOnlyWhileItHolds) {
  openGarage(1200);
  showSecond(500);
  // No request yet: nothing happens.
  unlock->UnlockVehicleConfirmed();
  EXPECT_TRUE(record(1).VehicleLocked);
  // A double tap on accept: one purchase, one payment.
  unlock->UnlockVehicleOnShow();
  unlock->UnlockVehicleConfirmed();
  unlock->UnlockVehicleConfirmed();
  EXPECT_FALSE(record(1).VehicleLocked);
  EXPECT_EQ(cash(), 700);
  // A request whose Cash is spent before the accept buys nothing.
  key(pf::Key::Right, true);
  key(pf::Key::Right, false);
  record(2).Price = 600;
  unlock->UnlockVehicleOnShow();
  EXPECT_TRUE(dialogueOpen("Unlock Confirmation"));
  EconomyManager::Instance()->SubtractEarning(200);
  click("Canvas/Unlock Confirmation/Card/Yes Button");
  EXPECT_TRUE(record(2).VehicleLocked);
  EXPECT_EQ(cash(), 500);
  EXPECT_TRUE(saved(2).VehicleLocked);
  // Unlocking an owned vehicle is ignored without a dialogue.
  frames(12);
  EXPECT_FALSE(dialogueOpen("Unlock Confirmation"));
  unlock->UnlockVehicle(vs->Vehicles[0]->get<VehicleData>());
  EXPECT_FALSE(dialogueOpen("Unlock Confirmation") || dialogueOpen("Insufficent Cash"));
}

TEST_F(Garage, UpgradesUpToFourPaidInGold) {
  openGarage(0, 2);
  VehicleInfo& first = record(0);
  first.UpgradeNo = 3;
  first.UpgradePrice = 2;
  click(std::string(kPanel) + "/Bottom Bar/Upgrade");
  ASSERT_TRUE(dialogueOpen("Upgrade Confirmation"));
  click("Canvas/Upgrade Confirmation/Card/Yes Button");
  upgrade->UpgradeVehicleConfirmed();  // a second accept finds nothing pending
  EXPECT_EQ(first.UpgradeNo, 4);
  EXPECT_EQ(gold(), 0);
  EXPECT_EQ(saved(0).UpgradeNo, 4);
  EXPECT_EQ(find(std::string(kPanel) + "/Bottom Bar/Upgrade/Label")->get<pf::Text>()->text,
            "UPGRADE 4/4");
  frames(12);
  // At the limit a request does nothing at all, even with Gold to spare.
  EconomyManager::Instance()->AddGold(50);
  upgrade->UpgradeVehicleOnShow();
  upgrade->UpgradeVehicleConfirmed();
  EXPECT_EQ(first.UpgradeNo, 4);
  EXPECT_EQ(gold(), 50);
  EXPECT_FALSE(dialogueOpen("Upgrade Confirmation"));
  // A record already past the limit (an edited save) is left alone too.
  first.UpgradeNo = 9;
  upgrade->UpgradeVehicleOnShow();
  EXPECT_FALSE(dialogueOpen("Upgrade Confirmation"));
}

// The row of marks beside UPGRADE shows the count of the vehicle on show, from none to all four.
TEST_F(Garage, UpgradeMarksShowTheCountOfTheVehicleOnShow) {
  openGarage(0, 10);
  auto marks = [&] {
    int n = 0;
    for (int i = 1; i <= 4; ++i)
      n += showing(std::string(kPanel) + "/Bottom Bar/Upgrade Points/Mark " + std::to_string(i));
    return n;
  };
  EXPECT_EQ(marks(), 0);
  record(0).UpgradePrice = 1;
  record(0).UpgradeNo = 3;
  vs->refreshVehicleOnShow();
  EXPECT_EQ(marks(), 3);
  click(std::string(kPanel) + "/Bottom Bar/Upgrade");
  click("Canvas/Upgrade Confirmation/Card/Yes Button");
  EXPECT_EQ(marks(), 4);
  frames(12);  // the confirmation's closing
  record(1).UpgradeNo = 0;
  showSecond(500);
  EXPECT_EQ(marks(), 0);
  record(1).UpgradeNo = 9;  // an edited save past the limit shows the full row
  vs->refreshVehicleOnShow();
  EXPECT_EQ(marks(), 4);
}

// VIEW steps through the showroom's views (its own label and icon with it) and back to the first;
// the other views stand back for a longer vehicle as the main one does.
TEST_F(Garage, ViewCyclesTheShowroomCamerasAndItsLabel) {
  openGarage(0);
  const std::string button = std::string(kPanel) + "/View Button";
  const char* views[] = {"Angle", "Level", "High", "Top"};
  const char* icons[] = {"Camera", "ArrowRight", "ArrowUp", "ArrowDown"};
  for (int step = 0; step < 6; ++step) {
    int at = step % 4;
    for (int v = 1; v < 4; ++v)
      EXPECT_EQ(showing(std::string("Showroom/Views/") + views[v]), v == at) << "step " << step;
    for (int v = 0; v < 4; ++v)
      EXPECT_EQ(showing(button + "/Labels/" + views[v]), v == at) << "step " << step;
    EXPECT_EQ(find(button + "/Icon")->get<pf::Image>()->sprite, icons[at]);
    click(button);
  }
  float hatch = find("Showroom/Views")->transform().localScale().x;
  for (int i = 0; i < 5; ++i) {
    key(pf::Key::Right, true);
    key(pf::Key::Right, false);
  }
  EXPECT_GT(find("Showroom/Views")->transform().localScale().x, hatch * 1.5f) << "the bus";
}

// A balance paid from while the garage shows it slides to its new value instead of jumping.
TEST_F(Garage, PaidBalancesSlideToTheirNewValue) {
  openGarage(0, 10);
  pf::Text* gold = find(std::string(kPanel) + "/Gold")->get<pf::Text>();
  ASSERT_TRUE(gold);
  EXPECT_EQ(gold->text, "10");
  record(0).UpgradePrice = 4;
  click(std::string(kPanel) + "/Bottom Bar/Upgrade");
  click("Canvas/Upgrade Confirmation/Card/Yes Button");
  EXPECT_EQ(this->gold(), 6);
  frames(15);
  int midway = std::stoi(gold->text);
  EXPECT_LT(midway, 10);
  EXPECT_GT(midway, 6);
  frames(60);
  EXPECT_EQ(gold->text, "6");
}

TEST_F(Garage, UpgradeRefusalsTooLittleGoldAndALockedVehicle) {
  openGarage(0, 1);
  record(0).UpgradePrice = 2;
  upgrade->UpgradeVehicleOnShow();
  EXPECT_TRUE(dialogueOpen("Insufficent Gold"));
  key(pf::Key::Right, true);  // the garage's keys wait while a dialogue is up
  key(pf::Key::Right, false);
  key(pf::Key::Escape, true);
  key(pf::Key::Escape, false);
  EXPECT_EQ(vs->selectedVehicle, 0);
  EXPECT_TRUE(active(kPanel));
  EXPECT_FALSE(dialogueOpen("Upgrade Confirmation"));
  upgrade->UpgradeVehicleConfirmed();
  EXPECT_EQ(record(0).UpgradeNo, 0);
  EXPECT_EQ(gold(), 1);
  click("Canvas/Insufficent Gold/Card/OK Button");
  frames(12);
  EXPECT_FALSE(dialogueOpen("Insufficent Gold"));
  // A locked vehicle must be bought first, however much Gold there is.
  EconomyManager::Instance()->AddGold(100);
  showSecond(1500);
  upgrade->UpgradeVehicleOnShow();
  EXPECT_TRUE(dialogueOpen("Unlock Vehicle"));
  EXPECT_FALSE(dialogueOpen("Upgrade Confirmation"));
}

TEST_F(Garage, NegativePricesFromTheSaveFileAreRefused) {
  openGarage(1000, 10);
  showSecond(-300);
  EXPECT_FALSE(showing(std::string(kPanel) + "/Bottom Bar/Buy Now"));
  pf::Log::clear();
  vs->BuyVehicle();
  unlock->UnlockVehicleOnShow();
  unlock->UnlockVehicleConfirmed();
  EXPECT_TRUE(record(1).VehicleLocked);
  EXPECT_EQ(cash(), 1000);
  EXPECT_FALSE(dialogueOpen("Unlock Confirmation"));
  EXPECT_EQ(pf::Log::lines().size(), 2u);  // one line for each refused request
  // An upgrade priced below zero.
  key(pf::Key::Left, true);
  key(pf::Key::Left, false);
  record(0).UpgradePrice = -4;
  pf::Log::clear();
  upgrade->UpgradeVehicleOnShow();
  upgrade->UpgradeVehicleConfirmed();
  EXPECT_EQ(record(0).UpgradeNo, 0);
  EXPECT_EQ(gold(), 10);
  EXPECT_EQ(pf::Log::lines().size(), 1u);
}

TEST_F(Garage, SelectStoresTheVehicleReturnAndEscapeDoNot) {
  Prefs::setInt("Vehicle", 4);
  openGarage(0);
  EXPECT_EQ(vs->selectedVehicle, 0);  // opens on the first vehicle whatever is stored
  showSecond(1500);
  click(std::string(kPanel) + "/Bottom Bar/Select");  // covered by the lock badge: still here
  vs->Select();
  EXPECT_TRUE(active(kPanel));
  EXPECT_EQ(Prefs::getInt("Vehicle", 0), 4);
  key(pf::Key::Return, true);
  key(pf::Key::Return, false);
  EXPECT_TRUE(active("Canvas/Level Selection"));  // Return goes on, locked or not
  EXPECT_EQ(Prefs::getInt("Vehicle", 0), 4);
  find("Selection Manager")->get<SelectionManager>();
  engine->find("Canvas/Level Selection")->setActive(false);
  find(kPanel)->setActive(true);
  EXPECT_EQ(vs->selectedVehicle, 1);  // a later visit keeps the vehicle shown
  key(pf::Key::Escape, true);
  key(pf::Key::Escape, false);
  EXPECT_TRUE(active("Canvas/Main Menu"));
  find("Canvas/Main Menu")->setActive(false);
  find(kPanel)->setActive(true);
  key(pf::Key::Left, true);
  key(pf::Key::Left, false);
  click(std::string(kPanel) + "/Bottom Bar/Select");
  EXPECT_EQ(Prefs::getInt("Vehicle", 0), 1);
  EXPECT_TRUE(active("Canvas/Level Selection"));
}

TEST_F(Garage, PaintRecoloursTheVehicleOnShowOnlyAndCloses) {
  openGarage(0);
  showSecond(1500);
  auto* shown = vs->Vehicles[1]->get<pf::VehicleModel>();
  auto* other = vs->Vehicles[0]->get<pf::VehicleModel>();
  ASSERT_TRUE(shown && other);
  pf::Color before = other->paint();
  click(std::string(kPanel) + "/Bottom Bar/Paint");
  ASSERT_TRUE(active(std::string(kPanel) + "/Paint Dialogue"));
  const std::string swatch = std::string(kPanel) + "/Paint Dialogue/Card/Swatch 6";
  pf::Color want = find(swatch)->get<pf::Image>()->color;
  click(swatch);
  EXPECT_FALSE(active(std::string(kPanel) + "/Paint Dialogue"));
  pf::Color got = shown->paint();
  EXPECT_NEAR(got.r, want.r, 1e-4);
  EXPECT_NEAR(got.g, want.g, 1e-4);
  EXPECT_NEAR(got.b, want.b, 1e-4);
  pf::Color still = other->paint();
  EXPECT_NEAR(still.r, before.r, 1e-4);
  EXPECT_NEAR(still.b, before.b, 1e-4);
}

TEST_F(Garage, ASingleVehicleShowsTheLeftArrowOnly) {
  ASSERT_TRUE(engine->openScene("Selection"));
  frames(1);
  pf::SceneObject* one = engine->createObject("Only Vehicle");
  one->addBehaviour<VehicleData>()->info = std::make_shared<VehicleInfo>();
  auto* garage = engine->createObject("Small Garage")->addBehaviour<VehicleSelection>();
  garage->leftButton = engine->createObject("Left");
  garage->rightButton = engine->createObject("Right");
  garage->Vehicles = {one};
  frames(2);
  EXPECT_TRUE(garage->leftButton->activeSelf());
  EXPECT_FALSE(garage->rightButton->activeSelf());
  garage->LeftArrowButton();
  garage->RightArrowButton();
  EXPECT_EQ(garage->selectedVehicle, 0);
  EXPECT_EQ(garage->Vehicle.get(), one->get<VehicleData>());
}

}  // namespace
