/*
 * Removes the object it sits on, not the visitor, once a collider whose object bears the set tag
 * enters the trigger.
 */
#include "game/ui/DestroyObject.h"

#include "platform/engine/engine.h"
#include "platform/engine/registry_fields.h"
#include "platform/physics/physics_components.h"

void DestroyObject::onTriggerEnter(pf::Collider& other) {
  pf::SceneObject* o = other.objectPtr();
  if (tagName.empty() || !o || !o->compareTag(tagName)) return;
  pf::Engine::current().destroy(&object());
}

void DestroyObject::describe(pf::ClassBuilder<DestroyObject>& c) {
  c.field("tagName", &DestroyObject::tagName);
}
PF_REGISTER(DestroyObject)
