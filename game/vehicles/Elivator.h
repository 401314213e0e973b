// An elevator platform: the player's car ("Car") driving onto its trigger sends it up. Every such
// entry plays the ride again; nothing happens when the car leaves. Going down is authored.
#pragma once

#include "platform/engine/object.h"

class Elivator : public pf::Behaviour {
 public:
  pf::Ref<pf::SceneObject> animation;  // the object whose player holds the elevator's clips

  void ElivatorUp();
  void ElivatorDown();

  void onTriggerEnter(pf::Collider& other) override;
  static void describe(pf::ClassBuilder<Elivator>& c);
};
