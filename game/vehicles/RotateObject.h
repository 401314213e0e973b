// Spins its object at a constant rate about the chosen local axes, x first, then y, then z (the
// same as ObjectRotation; levels use either name).
#pragma once

#include "platform/engine/object.h"

class RotateObject : public pf::Behaviour {
 public:
  float speed = 0;  // degrees per second
  bool x = false, y = false, z = false;
  void onFrame() override;
  static void describe(pf::ClassBuilder<RotateObject>& c);
};
