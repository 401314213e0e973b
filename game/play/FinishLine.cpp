#include "game/play/FinishLine.h"

#include "platform/engine/registry_fields.h"
#include "game/play/ContactHooks.h"
#include "game/play/GameManager.h"

void FinishLine::onTriggerEnter(pf::Collider& other) {
  if (pf::SceneObject* o = contactObject(other)) touchedBy(*o);
}

void FinishLine::touchedBy(pf::SceneObject& other) {
  if (other.tag() != "Player") return;
  // A "Player" collider sitting on a root object has no parent to hide; the finish still counts.
  if (pf::SceneObject* p = other.parent()) p->setActive(false);
  if (gameManager) gameManager->levelComplete = true;
}

void FinishLine::describe(pf::ClassBuilder<FinishLine>& c) {
  c.field("gameManager", &FinishLine::gameManager);
}
PF_REGISTER(FinishLine)
