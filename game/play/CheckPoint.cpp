/*
 * Filters trigger contacts by the "Car" tag and passes the checkpoint to its counter, which does
 * the counting.
 */
#include "game/play/CheckPoint.h"

#include "platform/engine/registry_fields.h"
#include "game/play/CheckPointManager.h"
#include "game/play/ContactHooks.h"

// The search result replaces any counter authored in the field, even when none is found.
void CheckPoint::onStart() { checkPointManager = object().getInParent<CheckPointManager>(); }

void CheckPoint::onTriggerEnter(pf::Collider& other) {
  if (pf::SceneObject* o = contactObject(other)) touchedBy(*o);
}

void CheckPoint::touchedBy(pf::SceneObject& other) {
  // A checkpoint outside any counter has nobody to report to.
  if (!checkPointManager) return;
  if (other.tag() == "Car") checkPointManager->Collect(this);
}

void CheckPoint::describe(pf::ClassBuilder<CheckPoint>& c) {
  c.field("checkPointManager", &CheckPoint::checkPointManager);
}
PF_REGISTER(CheckPoint)
