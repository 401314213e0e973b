/*
 * Steps the selected index round the list, then switches the whole list off before the chosen
 * camera goes on, so two are not left active.
 */
#include "game/vehicles/Bus.h"

#include "platform/engine/registry_fields.h"

void Bus::ChangeCamera() {
  // From the default state the first call shows camera 1, not camera 0.
  if (selectedCamera >= int(Cameras.size()) - 1)
    selectedCamera = 0;
  else
    ++selectedCamera;
  // An empty list resets the index to 0 and fails the bounds test below; a null entry leaves every
  // camera off.
  setArrayFalse(Cameras);
  if (selectedCamera < int(Cameras.size()) && Cameras[selectedCamera])
    Cameras[selectedCamera]->setActive(true);
}

void Bus::setArrayFalse(const std::vector<pf::Ref<pf::SceneObject>>& array) {
  for (auto& c : array)
    if (c) c->setActive(false);
}

void Bus::describe(pf::ClassBuilder<Bus>& c) {
  c.field("Cameras", &Bus::Cameras);
  c.field("selectedCamera", &Bus::selectedCamera);
  c.op("ChangeCamera", &Bus::ChangeCamera);
}
PF_REGISTER(Bus)
