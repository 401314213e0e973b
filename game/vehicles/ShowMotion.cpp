/*
 * Hands a trigger entry on to the time manager: the engine callback resolves the collider to an
 * object through contactObject, and enteredBy decides by its tag.
 */
#include "game/vehicles/ShowMotion.h"

#include "platform/engine/registry_fields.h"
#include "game/play/ContactHooks.h"
#include "game/vehicles/TimeManager.h"

void ShowMotion::onTriggerEnter(pf::Collider& other) {
  if (pf::SceneObject* o = contactObject(other)) enteredBy(*o);
}

void ShowMotion::enteredBy(pf::SceneObject& other) {
  if (other.tag() == "Car" && timeManager) timeManager->DoSlowMotion();
}

void ShowMotion::describe(pf::ClassBuilder<ShowMotion>& c) {
  c.field("timeManager", &ShowMotion::timeManager);
}
PF_REGISTER(ShowMotion)
