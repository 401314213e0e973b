// Circles a target object at a distance and looks at it; a drag across the screen turns it, and it
// drifts slowly round on its own. Put it on the object that carries the camera.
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

  void setTarget(pf::SceneObject* t) { target = t; }
  void setDistance(float d) { distance = d; }

  // Puts the camera where target, distance, pitch and yaw say, looking at the target.
  void place();

  void onLateFrame() override;
  static void describe(pf::ClassBuilder<OrbitCamera>& c);

 private:
  bool dragging_ = false;
  int dragId_ = 0;
  pf::Vec2 last_;
};
