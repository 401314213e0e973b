// The D/R lever of the driving controls (a two-position scrollbar): a tap anywhere on it flips the
// gear, as the R key does; a drag ends at the nearer end. Let go, it never rests half-way, and
// whenever it is not held it shows the gear of the vehicle being driven (the R key, the gear
// button and the vehicle's own reverse move it too).
#pragma once

#include "platform/engine/object.h"

namespace pf {
class Scrollbar;
struct PointerData;
}  // namespace pf

class GearLever : public pf::Behaviour {
 public:
  void onCreate() override;
  void onLateFrame() override;
  static void describe(pf::ClassBuilder<GearLever>& c);

  bool held() const { return held_; }

 private:
  pf::Scrollbar* lever() const;
  void pressed();
  void released();

  bool held_ = false, dragged_ = false;
  float end_ = 0;  // where the lever rested when it was pressed: 0 drive, 1 reverse
};
