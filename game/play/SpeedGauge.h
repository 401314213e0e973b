// The HUD's gauge: the gear the player's vehicle is in ("D" or "R") and its speed in km/h.
#pragma once

#include "platform/engine/engine.h"

namespace pf {
class Text;
class VehicleController;
}  // namespace pf

class SpeedGauge : public pf::Behaviour {
 public:
  pf::Ref<pf::Text> gearText;
  pf::Ref<pf::Text> speedText;

  // "D" / "R" and whole km/h, rounded; shown for the vehicle the player drives.
  static std::string gearLabel(const pf::VehicleController& v);
  static std::string speedLabel(const pf::VehicleController& v);

  void onLateFrame() override;
  static void describe(pf::ClassBuilder<SpeedGauge>& c);
};
