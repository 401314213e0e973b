/*
 * Tag test for trigger callbacks; a collider without an object counts as untagged.
 */
#include "game/vehicles/SwitchZone.h"

#include "platform/physics/physics_components.h"

bool zoneTagged(pf::Collider& other, std::string_view tag) {
  pf::SceneObject* o = other.objectPtr();
  return o && o->compareTag(tag);
}
