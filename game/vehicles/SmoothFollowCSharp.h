// A chase camera: stays `distance` behind the target on its horizontal plane, `height` above it,
// turning and rising after it with damping, and looks at it.
#pragma once

#include "platform/engine/object.h"

class GameManager;

class SmoothFollowCSharp : public pf::Behaviour {
 public:
  pf::Ref<GameManager> GameManagerScript;
  pf::Ref<pf::SceneObject> target;
  float distance = 6;
  float height = 1.5f;  // units above the target
  float heightDamping = 2;
  float rotationDamping = 3;

  void onStart() override;
  void onLateFrame() override;
  static void describe(pf::ClassBuilder<SmoothFollowCSharp>& c);
};
