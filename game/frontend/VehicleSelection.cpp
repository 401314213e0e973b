/*
 * Runs the garage's browsing around selectedVehicle, a 0-based index that showOnly turns into one
 * active object, the Vehicle reference and a camera distance. The arrow handlers change the index,
 * then call showOnly before UpdateUI, because UpdateUI hands the detail panel whatever Vehicle
 * points at. The left and right keys go through those same handlers. Buying and selecting act on
 * Vehicle and do nothing while it or its info is null.
 */
#include "game/frontend/VehicleSelection.h"

#include <algorithm>
#include <cmath>

#include "game/economy/EconomyManager.h"
#include "game/economy/GarageOrder.h"
#include "game/economy/VehicleData.h"
#include "game/economy/VehiclePaint.h"
#include "game/economy/VehicleUnlock.h"
#include "game/economy/VehicleUpgrade.h"
#include "game/frontend/ChangeVehicleColor.h"
#include "game/frontend/SelectionManager.h"
#include "game/frontend/VehicleDetail.h"
#include "game/ui/ArrowButtons.h"
#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"
#include "platform/render/components.h"
#include "platform/render/mesh.h"
#include "platform/store/prefs.h"

void VehicleSelection::onCreate() {
  if (!vehiclesParent) return;
  // With a parent set, its children replace the authored list, and their order decides each
  // vehicle's stored number.
  Vehicles.clear();
  for (auto& c : vehiclesParent->children()) Vehicles.push_back(c.get());
}

// The first enable comes before onStart and is left to it, so that the stored paints are on before
// anything is shown.
void VehicleSelection::onEnable() {
  // Back from another panel (the store may have changed the wallet): show the current state.
  if (started()) {
    showOnly(selectedVehicle);
    UpdateUI();
  }
}

void VehicleSelection::onStart() {
  // Each vehicle in the paint it was given here.
  for (size_t i = 0; i < Vehicles.size(); ++i) {
    pf::Color paint;
    // Paints are stored under 1-based numbers, as "Vehicle" is: the object at index 0 has number
    // 1.
    if (Vehicles[i] && VehiclePaint::stored(int(i) + 1, paint))
      if (auto* data = Vehicles[i]->get<VehicleData>()) data->ChangeColor(paint);
  }
  // The garage opens on the first vehicle whatever "Vehicle" holds.
  setLeftRightButtons(selectedVehicle, 0, int(Vehicles.size()) - 1);
  showOnly(selectedVehicle);
  UpdateUI();
}

bool VehicleSelection::dialogueOpen() const {
  // A dialogue switched on under an inactive parent is not on screen and does not count as open.
  auto open = [](const pf::Ref<pf::SceneObject>& o) { return o && o->activeInHierarchy(); };
  if (auto* u = get<VehicleUnlock>())
    if (open(u->InsufficentCashDialogue) || open(u->UnlockVehicleConfirmationDialogue)) return true;
  if (auto* u = get<VehicleUpgrade>())
    if (open(u->InsufficentGoldDialogue) || open(u->UpgradekVehicleConfirmationDialogue) ||
        open(u->UnlockVehicleDialogue))
      return true;
  if (auto* c = get<ChangeVehicleColor>())
    if (open(c->changeColorDialogue)) return true;
  return false;
}

void VehicleSelection::onFrame() {
  // Placed ahead of the returns below, so the vehicle keeps turning behind an open dialogue. At 12
  // degrees per second a full turn takes 30 seconds.
  if (Vehicle) Vehicle->transform().rotate({0, turnSpeed * pf::Engine::current().frameTime(), 0});
  // A dialogue of the garage on screen has the player's attention: the keys wait until it closes.
  if (dialogueOpen()) return;
  auto& in = pf::Engine::current().input();
  if (!in.keysReach(&object())) return;  // an ad or a prompt is over the garage
  if (in.keyUp(pf::Key::Left)) LeftArrowButton();
  if (in.keyUp(pf::Key::Right)) RightArrowButton();
  // Return goes on without storing "Vehicle", locked or not; Select is the button that stores.
  if (in.keyUp(pf::Key::Return) && selectionManager) selectionManager->ShowLevelSelection();
  if (in.keyUp(pf::Key::Escape) && selectionManager) selectionManager->ShowMainMenu();
}

// Clears Vehicle before checking the index, so an empty list or a null entry leaves nothing on
// show instead of a reference to the previous vehicle.
void VehicleSelection::showOnly(int index) {
  for (auto& v : Vehicles) setActive(v, false);
  Vehicle = nullptr;
  if (index < 0 || index >= int(Vehicles.size()) || !Vehicles[size_t(index)]) return;
  Vehicles[size_t(index)]->setActive(true);
  Vehicle = Vehicles[size_t(index)]->get<VehicleData>();
  frameVehicle();
}

void VehicleSelection::frameVehicle() {
  if (!showroomCamera || !Vehicle) return;
  pf::Transform& cam = showroomCamera->transform();
  // The authored pose must be read before setPosition below moves the camera; reading it again
  // later would add one vehicle's step back to the next. A camera at the origin gives no
  // direction, so it stays where it is.
  if (baseDistance_ <= 0) {  // first use: the authored pose frames a car of ordinary size
    pf::Vec3 p = cam.position();
    baseDistance_ = p.length();
    if (baseDistance_ <= 0) return;
    cameraDirection_ = p.normalized();
  }
  pf::Vec3 size{4.4f, 1.8f, 1.5f};
  if (auto* model = Vehicle->get<pf::VehicleModel>()) {
    pf::Vec3 n = pf::naturalSize(model->bodyKind());
    // Each axis falls back to the body kind's natural size on its own, so a model may set only one
    // of them.
    size = {model->size.x > 0 ? model->size.x : n.x, model->size.y > 0 ? model->size.y : n.y,
            model->size.z > 0 ? model->size.z : n.z};
  }
  // The vehicle turns, so its longest side decides how far back the camera stands.
  float extent = std::max({size.x, size.y, size.z});
  // Sides up to 5.2 keep the authored distance, and longer ones scale it: 10.4 gives a factor of
  // 2. The camera never comes closer than authored.
  float distance = baseDistance_ * std::max(1.0f, extent / 5.2f);
  pf::Vec3 target{0, size.y * 0.35f, 0};
  // Moving the camera by the same offset as its target keeps the authored viewing angle for every
  // height and distance.
  cam.setPosition(target + cameraDirection_ * distance);
  cam.lookAt(target);
  if (showroomViews) {
    // Scaling the parent moves the cameras under it away from its origin by the same factor as the
    // main camera.
    float k = distance / baseDistance_;
    showroomViews->transform().setLocalScale({k, k, k});
  }
}

void VehicleSelection::setLeftRightButtons(int number, int min, int max) {
  setLeftRightArrows(leftButton, rightButton, number, min, max);
}

// Null when the index is out of range or the object shown carries no VehicleData.
VehicleData* VehicleSelection::vehicleOnShow() const { return Vehicle.get(); }

void VehicleSelection::UpdateUI() {
  setLeftRightButtons(selectedVehicle, 0, int(Vehicles.size()) - 1);
  if (vehicleDetail) vehicleDetail->UpdateUI(Vehicle.get());
}

void VehicleSelection::LeftArrowButton() {
  // Browsing stops at both ends without wrapping. The check belongs here because the arrow key
  // calls this whatever state the on-screen button is in.
  if (selectedVehicle <= 0) return;
  selectedVehicle -= 1;
  showOnly(selectedVehicle);
  UpdateUI();
}

void VehicleSelection::RightArrowButton() {
  if (selectedVehicle >= int(Vehicles.size()) - 1) return;
  selectedVehicle += 1;
  showOnly(selectedVehicle);
  UpdateUI();
}

void VehicleSelection::BuyVehicle() {
  // An owned vehicle is turned away before the wallet is touched.
  if (!Vehicle || !Vehicle->info || !Vehicle->info->VehicleLocked) return;
  int price = Vehicle->info->Price;
  if (price < 0) {  // paying a negative price would add Cash
    pf::Log::warning("Vehicle " + Vehicle->info->VehicleName + " has a negative price (" +
                     std::to_string(price) + "); not sold");
    return;
  }
  EconomyManager* wallet = EconomyManager::Instance();
  if (!(price < wallet->Earning)) return;
  garage_order::unlock(*Vehicle, *wallet);
  UpdateUI();
}

void VehicleSelection::Select() {
  if (!Vehicle || !Vehicle->info || Vehicle->info->VehicleLocked) return;
  // Stored 1-based, which is what GameManager::setUpLevel expects when it subtracts 1 to index its
  // own Vehicles: index 2 is stored as 3.
  pf::Prefs::setInt("Vehicle", selectedVehicle + 1);
  if (selectionManager) selectionManager->ShowLevelSelection();
}

void VehicleSelection::Next() {
  if (selectionManager) selectionManager->ShowLevelSelection();
}

void VehicleSelection::Back() {
  if (selectionManager) selectionManager->ShowMainMenu();
}

void VehicleSelection::describe(pf::ClassBuilder<VehicleSelection>& c) {
  // Vehicle is left out of the fields because showOnly derives it from selectedVehicle.
  c.field("selectionManager", &VehicleSelection::selectionManager);
  c.field("vehicleDetail", &VehicleSelection::vehicleDetail);
  c.field("leftButton", &VehicleSelection::leftButton);
  c.field("rightButton", &VehicleSelection::rightButton);
  c.field("Vehicles", &VehicleSelection::Vehicles);
  c.field("vehiclesParent", &VehicleSelection::vehiclesParent);
  c.field("selectedVehicle", &VehicleSelection::selectedVehicle);
  c.field("showroomCamera", &VehicleSelection::showroomCamera);
  c.field("showroomViews", &VehicleSelection::showroomViews);
  c.field("turnSpeed", &VehicleSelection::turnSpeed);
  c.op("UpdateUI", &VehicleSelection::UpdateUI);
  c.op("LeftArrowButton", &VehicleSelection::LeftArrowButton);
  c.op("RightArrowButton", &VehicleSelection::RightArrowButton);
  c.op("BuyVehicle", &VehicleSelection::BuyVehicle);
  c.op("Select", &VehicleSelection::Select);
  c.op("Next", &VehicleSelection::Next);
  c.op("Back", &VehicleSelection::Back);
}
PF_REGISTER(VehicleSelection)
