// A barrier arm at an entrance: it opens when a vehicle body ("Body Collider") comes in front of
// it and closes when a body leaves, the first one to leave even if another is still inside.
#pragma once

#include "platform/engine/object.h"

class Barrier : public pf::Behaviour {
 public:
  bool isOpen = false;
  pf::Ref<pf::SceneObject> animation;  // the barrier's own object, at start

  void onStart() override;
  void onTriggerEnter(pf::Collider& other) override;
  void onTriggerExit(pf::Collider& other) override;
  static void describe(pf::ClassBuilder<Barrier>& c);
};
