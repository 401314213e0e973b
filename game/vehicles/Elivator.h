// An elevator platform: the player's car ("Car") on it sends it up. With a deck size authored the
// ride starts once the car stands wholly on the deck, all but stopped, and once per visit (it
// starts again only after the car has left the trigger); without one, every entry into the
// trigger plays the ride again. Going down is authored.
#pragma once

#include "game/vehicles/OnPlatform.h"
#include "platform/engine/object.h"
#include "platform/misc/math.h"


class Elivator : public pf::Behaviour {
 public:
  pf::Ref<pf::SceneObject> animation;  // the object whose player holds the elevator's clips
  pf::Vec2 deckSize;  // width and length of the deck, centred on this trigger; zero: entry alone

  void ElivatorUp();
  void ElivatorDown();
  void onTriggerEnter(pf::Collider& other) override;
  void onTriggerExit(pf::Collider& other) override;
  void onFrame() override;
  void onDisable() override;
  static void describe(pf::ClassBuilder<Elivator>& c);

 private:
  PlatformVisit visit_;  // the player's car inside the trigger
};
