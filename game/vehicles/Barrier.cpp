/*
 * Plays the open or close clip on the barrier's own object as tagged zones enter and leave its
 * trigger. isOpen flips as the clip starts, not when it ends, so a second entry while open plays
 * nothing.
 */
#include "game/vehicles/Barrier.h"

#include "platform/engine/registry_fields.h"
#include "game/vehicles/MechanismClip.h"
#include "game/vehicles/SwitchZone.h"

void Barrier::onStart() { animation = objectPtr(); }

void Barrier::onTriggerEnter(pf::Collider& other) {
  if (isOpen || !zoneTagged(other, "Body Collider")) return;
  playClip(animation.get(), "Barrier Open");
  isOpen = true;
}

void Barrier::onTriggerExit(pf::Collider& other) {
  if (!isOpen || !zoneTagged(other, "Body Collider")) return;
  playClip(animation.get(), "Barrier Close");
  isOpen = false;
}

void Barrier::describe(pf::ClassBuilder<Barrier>& c) { c.field("isOpen", &Barrier::isOpen); }
PF_REGISTER(Barrier)
