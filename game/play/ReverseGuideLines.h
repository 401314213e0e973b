// Guide lines while reversing: two lines run back from the player vehicle's rear wheels along the
// path those wheels will take at the present steering angle, with a bar across at each metre. The
// first metre is red, the second yellow, the rest green (the colour-blind-safe palette's versions
// while it is on). Shown only in reverse with the player in control; "ParkingAssist" 0 switches
// them off together with the distance beeps.
#pragma once

#include <vector>

#include "platform/engine/object.h"
#include "platform/misc/math.h"

class ReverseGuideLines : public pf::Behaviour {
 public:
  float length = 3;  // metres of path shown
  int segments = 12;
  float lineWidth = 0.09f;

  // Where a point on the rear axle, `across` metres right of its middle, will be after the vehicle
  // has reversed `back` metres with the front wheels at steerDeg (positive right). Vehicle frame,
  // x right and z forward, with the axles at z = +-wheelbase/2. A vehicle that steers with its rear
  // wheels (a forklift) turns about its front axle instead.
  static pf::Vec2 path(float wheelbase, float steerDeg, float across, float back,
                       bool rearSteer = false);

  bool shown() const { return shown_; }
  const std::vector<pf::SceneObject*>& pieces() const { return pieces_; }

  void onCreate() override;
  void onLateFrame() override;
  void onDisable() override;
  static void describe(pf::ClassBuilder<ReverseGuideLines>& c);

 private:
  void show(bool on);
  pf::Ref<pf::SceneObject> root_;
  std::vector<pf::SceneObject*> pieces_;  // children of root_: line segments, then the bars
  bool shown_ = false;
};
