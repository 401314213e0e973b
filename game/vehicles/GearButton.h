// The drive/reverse button: each click flips its picture and the gear lever (0 drive, 1 reverse).
// What the lever does to the vehicle is wired in the scene data (its value goes to the input hub).
//
// At start it flips twice, 0.3 s later, so the lever is seen going to 1 and back to 0; a click
// before then therefore ends in reverse once both flips have run.
#pragma once

#include <string>

#include "platform/engine/object.h"
#include "platform/ui/controls.h"

class GearButton : public pf::Behaviour {
 public:
  std::string driveImage;    // sprite shown in drive
  std::string reverseImage;  // sprite shown in reverse
  pf::Ref<pf::Scrollbar> gearScrollBar;
  bool state = true;  // true drive, false reverse

  void changeGear();

  void onStart() override;
  static void describe(pf::ClassBuilder<GearButton>& c);
};
