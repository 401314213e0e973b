// The on-screen drag control of the game view: a drag on free screen area turns the vehicle camera
// around the vehicle; let go, and the camera eases back behind the vehicle. It sits under every
// other control of the HUD, so buttons, pedals and the wheel keep their presses. At a level's
// start the view can be held turned round the vehicle (looking along the way to go) until the
// vehicle first moves or the player drags; from there it eases back behind the vehicle.
#pragma once

#include "platform/engine/engine.h"

namespace pf {
class VehicleCamera;
}

class CameraDragControl : public pf::Behaviour {
 public:
  pf::Ref<pf::VehicleCamera> vehicleCamera;  // unset: the scene's vehicle camera
  float dragSpeed = 0.3f;                    // degrees per window pixel
  float returnSpeed = 2.5f;  // per second: the share of the angle left that is taken back

  bool dragging() const { return dragging_; }
  // Turns the view `yaw` degrees round the vehicle and holds it there while the vehicle stands.
  void holdAt(float yaw);
  bool holding() const { return holding_; }

  void onCreate() override;
  void onDisable() override;
  void onLateFrame() override;
  static void describe(pf::ClassBuilder<CameraDragControl>& c);

 private:
  bool dragging_ = false;
  bool holding_ = false;
};
