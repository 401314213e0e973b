// Scatter settings for dressing a terrain by hand; nothing in the game reads them.
#pragma once

#include "platform/engine/object.h"

class TerrainRand : public pf::Behaviour {
 public:
  pf::Ref<pf::SceneObject> obj;  // the template to scatter
  int count = 1000;
  float randomRotationX = 0, randomRotationY = 0, randomRotationZ = 0;
  static void describe(pf::ClassBuilder<TerrainRand>& c);
};
