// The vehicle-following camera: trails its target vehicle from behind and above, lagging a little
// in position and looking a little ahead of where the vehicle is going. The target can be switched
// at any time; the camera glides to the new one.
//
// The camera key (C unless remapped, see key_bindings.h) cycles where it sits: chase (behind and
// above, the authored offset), top-down (high above, looking down on the vehicle and its bay) and
// bumper (on the nose, looking ahead, rigidly fixed to the vehicle).
#pragma once

#include "platform/engine/engine.h"

namespace pf {

class VehicleController;

enum class VehicleView { Chase = 0, TopDown = 1, Bumper = 2 };

class VehicleCamera : public Behaviour {
 public:
  Ref<VehicleController> target;
  float distance = 6.5f;     // behind the vehicle
  float height = 2.6f;       // above its origin
  float lookHeight = 1.0f;   // the point looked at, above the origin
  float positionLag = 0.2f;  // seconds to close most of the gap to the wanted position
  float lookAhead = 0.35f;   // seconds of the vehicle's travel to look ahead
  float orbitYaw = 0;        // degrees around the vehicle, for a drag-to-turn control

  void setTarget(VehicleController* v);
  // Jump to the wanted position on the next update instead of gliding.
  void Snap() { snap_ = true; }
  VehicleView view() const { return view_; }
  void setView(VehicleView v);
  void CycleView() { setView(VehicleView((int(view_) + 1) % 3)); }

  void onLateFrame() override;
  static void describe(ClassBuilder<VehicleCamera>& c);

  static constexpr float kCameraRadius = 0.3f;  // the ball kept clear of walls, metres
  static constexpr float kEaseOut = 3.0f;        // metres per second back out once clear

 private:
  Vec3 keepInSight(VehicleController& v, Vec3 pivot, Vec3 at, float halfLength, float dt);
  float boomLength_ = -1;  // how far from the vehicle the camera may sit now; -1: not yet known

  bool snap_ = true;
  VehicleView view_ = VehicleView::Chase;
};

}  // namespace pf
