// The recolour dialogue: each swatch paints the vehicle on show and closes the dialogue. The paint
// is kept (VehiclePaint): the garage and the level show it from then on.
#pragma once

#include "platform/engine/engine.h"

namespace pf {
class Image;
}

class VehicleSelection;

class ChangeVehicleColor : public pf::Behaviour {
 public:
  pf::Ref<VehicleSelection> vehicleSelection;
  pf::Ref<pf::SceneObject> changeColorDialogue;

  void ShowChangeColorDialogue();
  void HideChangeColorDialogue();
  // Bound to a swatch with the swatch's image as argument: the vehicle takes the image's colour.
  void ChangeColor(pf::Image* image);
  static void describe(pf::ClassBuilder<ChangeVehicleColor>& c);
};
