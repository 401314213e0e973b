// A small top-down map in the corner of the screen that follows a target object.
#pragma once

#include "platform/engine/object.h"

namespace pf {

class MiniMap : public Behaviour {
 public:
  Ref<SceneObject> target;
  float range = 60;  // metres shown across the map
  void setTarget(SceneObject* t) { target = t; }
  static void describe(ClassBuilder<MiniMap>& c);
};

}  // namespace pf
