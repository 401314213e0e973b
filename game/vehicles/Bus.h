// Cycles through a set of camera objects, one active at a time, one step per ChangeCamera call.
#pragma once

#include <vector>

#include "platform/engine/object.h"

class Bus : public pf::Behaviour {
 public:
  std::vector<pf::Ref<pf::SceneObject>> Cameras;
  int selectedCamera = 0;

  void ChangeCamera();
  void setArrayFalse(const std::vector<pf::Ref<pf::SceneObject>>& array);
  static void describe(pf::ClassBuilder<Bus>& c);
};
