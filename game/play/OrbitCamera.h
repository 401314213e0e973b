// Circles a target object at a distance and looks at it; a drag across the screen turns it, and it
// drifts slowly round on its own. Put it on the object that carries the camera.
//
// With a second subject to frame (the car in a crash replay) it circles the point between the two
// instead, backs off as far as it takes to keep both in view, and swings to and fro across the
// side it started on rather than going round: from behind either one the other could be hidden,
// and past the hurdle the view would be open water.
#pragma once

#include "platform/engine/engine.h"

class OrbitCamera : public pf::Behaviour {
 public:
  pf::Ref<pf::SceneObject> target;
  float distance = 12;
  float pitch = 25;          // degrees above the target's horizon
  float yaw = 0;             // degrees round the target; 0 looks along +Z
  float autoTurnSpeed = 12;  // degrees per second while nobody drags
  float dragSpeed = 0.25f;   // degrees per window pixel
  pf::Ref<pf::SceneObject> alsoFrame;  // kept in view with the target; none: orbit the target alone
  float frameMargin = 2.5f;            // metres of room round each of the two subjects
  float swingAngle = 40;               // degrees either side of the starting yaw while framing two

  void setTarget(pf::SceneObject* t) { target = t; }
  void setDistance(float d) { distance = d; }
  // Frames the target and `other` together (null: the target alone), from the middle of the
  // swing.
  void frameWith(pf::SceneObject* other);
  // The swing's offset from yaw while two are framed.
  float swing() const { return swing_; }

  // Puts the camera where target, distance, pitch and yaw say, looking at the target.
  void place();

  void onLateFrame() override;
  static void describe(pf::ClassBuilder<OrbitCamera>& c);

 private:
  bool dragging_ = false;
  int dragId_ = 0;
  pf::Vec2 last_;
  float swing_ = 0;
  float swingDir_ = 1;
};
