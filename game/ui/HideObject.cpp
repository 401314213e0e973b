/*
 * Deactivates its own object when a collider whose object bears the set tag enters the trigger;
 * unlike a destroyed object, it can be shown again.
 */
#include "game/ui/HideObject.h"

#include "platform/engine/engine.h"
#include "platform/engine/registry_fields.h"
#include "platform/physics/physics_components.h"

void HideObject::onTriggerEnter(pf::Collider& other) {
  pf::SceneObject* o = other.objectPtr();
  if (tagName.empty() || !o || !o->compareTag(tagName)) return;
  object().setActive(false);
}

void HideObject::describe(pf::ClassBuilder<HideObject>& c) {
  c.field("tagName", &HideObject::tagName);
}
PF_REGISTER(HideObject)
