/*
 * Steps through the children of one parent object, keeping a single one active and its name on the
 * label. Keys and the registered operations run the same methods, which change the index and then
 * redraw through showCurrent. The choice reaches the preferences only in Select.
 */
#include "frontend/VehicleSelection.h"

#include "frontend/SelectionManager.h"
#include "platform/engine/registry_fields.h"
#include "platform/store/prefs.h"
#include "platform/ui/controls.h"

void VehicleSelection::onStart() {
  int stored = pf::Prefs::getInt("Vehicle", 1);
  int n = vehiclesParent ? int(vehiclesParent->childCount()) : 0;
  // The preference is 1-based and the index 0-based: with 3 vehicles, a stored 3 gives 2, while 0
  // or 4 falls back to 0.
  current = (stored >= 1 && stored <= n) ? stored - 1 : 0;
  showCurrent();
}

void VehicleSelection::onFrame() {
  auto& in = pf::Engine::current().input();
  // Acts on release, so holding the key down moves on by one vehicle only.
  if (in.keyUp(pf::Key::Right)) NextVehicle();
  if (in.keyUp(pf::Key::Left)) PreviousVehicle();
  if (in.keyUp(pf::Key::Return)) Select();
  if (in.keyUp(pf::Key::Escape)) Back();
}

void VehicleSelection::showCurrent() {
  if (!vehiclesParent) return;
  for (size_t i = 0; i < vehiclesParent->childCount(); ++i)
    vehiclesParent->child(i)->setActive(int(i) == current);
  if (nameText)
    if (auto* t = nameText->get<pf::Text>())
      if (auto* v = vehiclesParent->child(size_t(current))) t->text = v->name();
}

void VehicleSelection::NextVehicle() {
  int n = vehiclesParent ? int(vehiclesParent->childCount()) : 0;
  if (n == 0) return;
  current = (current + 1) % n;
  showCurrent();
}

void VehicleSelection::PreviousVehicle() {
  int n = vehiclesParent ? int(vehiclesParent->childCount()) : 0;
  if (n == 0) return;
  // Adding n keeps the left side of % from going negative: with 3 vehicles, 0 becomes (0 + 3 - 1)
  // % 3 = 2.
  current = (current + n - 1) % n;
  showCurrent();
}

void VehicleSelection::Select() {
  pf::Prefs::setInt("Vehicle", current + 1);
  if (selectionManager) selectionManager->ShowLevelSelection();
}

void VehicleSelection::Back() {
  if (selectionManager) selectionManager->ShowMainMenu();
}

void VehicleSelection::describe(pf::ClassBuilder<VehicleSelection>& c) {
  c.field("selectionManager", &VehicleSelection::selectionManager);
  c.field("vehiclesParent", &VehicleSelection::vehiclesParent);
  c.field("nameText", &VehicleSelection::nameText);
  c.op("NextVehicle", &VehicleSelection::NextVehicle);
  c.op("PreviousVehicle", &VehicleSelection::PreviousVehicle);
  c.op("Select", &VehicleSelection::Select);
  c.op("Back", &VehicleSelection::Back);
}
PF_REGISTER(VehicleSelection)
