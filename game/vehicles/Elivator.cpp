#include "game/vehicles/Elivator.h"

#include "platform/engine/registry_fields.h"
#include "game/vehicles/MechanismClip.h"
#include "game/vehicles/SwitchZone.h"

void Elivator::ElivatorUp() { playClip(animation.get(), "Elivator Up"); }
void Elivator::ElivatorDown() { playClip(animation.get(), "Elivator Down"); }

void Elivator::onTriggerEnter(pf::Collider& other) {
  if (zoneTagged(other, "Car")) ElivatorUp();
}

void Elivator::describe(pf::ClassBuilder<Elivator>& c) {
  c.field("animation", &Elivator::animation);
  c.op("ElivatorUp", &Elivator::ElivatorUp);
  c.op("ElivatorDown", &Elivator::ElivatorDown);
}
PF_REGISTER(Elivator)
