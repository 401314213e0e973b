/*
 * Starts the ride in one of two ways: straight from the trigger entry, or, with a deck size,
 * through visit_, which is told of entries and exits and asked each frame whether to start.
 */
#include "game/vehicles/Elivator.h"

#include "platform/engine/registry_fields.h"
#include "platform/vehicle/vehicle_controller.h"
#include "game/vehicles/MechanismClip.h"
#include "game/vehicles/OnPlatform.h"
#include "game/vehicles/SwitchZone.h"

void Elivator::ElivatorUp() { playClip(animation.get(), "Elivator Up"); }
void Elivator::ElivatorDown() { playClip(animation.get(), "Elivator Down"); }

void Elivator::onTriggerEnter(pf::Collider& other) {
  if (!zoneTagged(other, "Car")) return;
  // One side at zero or below is enough to choose entry alone: a deck of 3 by 0 never reaches
  // visit_.
  if (deckSize.x <= 0 || deckSize.y <= 0) {
    ElivatorUp();
    return;
  }
  visit_.enter(other);
}

void Elivator::onTriggerExit(pf::Collider& other) {
  if (zoneTagged(other, "Car")) visit_.leave();
}

void Elivator::onFrame() {
  // Asked every frame because the car may settle long after it entered.
  if (visit_.startsNow(transform(), {deckSize.x, deckSize.y})) ElivatorUp();
}

// A trigger switched off hears no exit: the next visit starts afresh.
void Elivator::onDisable() { visit_.leave(); }

void Elivator::describe(pf::ClassBuilder<Elivator>& c) {
  c.field("animation", &Elivator::animation);
  c.field("deckSize", &Elivator::deckSize);
  c.op("ElivatorUp", &Elivator::ElivatorUp);
  c.op("ElivatorDown", &Elivator::ElivatorDown);
}
PF_REGISTER(Elivator)
