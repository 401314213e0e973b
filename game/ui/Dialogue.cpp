/*
 * Opens and closes a panel by swapping two transition objects; closing leaves the panel itself to
 * a timed call of setDefault, and showOn opens panels with or without this behaviour.
 */
#include "game/ui/Dialogue.h"

#include "platform/engine/registry_fields.h"

void Dialogue::showOn(const pf::Ref<pf::SceneObject>& o) {
  if (!o) return;
  if (auto* d = o->get<Dialogue>())
    d->ShowDialogue();
  else
    o->setActive(true);
}

void Dialogue::ShowDialogue() {
  object().setActive(true);
  // Switches off what the last close left active, so that the next close activates it afresh and
  // its animation plays again.
  if (HideTransition) HideTransition->setActive(false);
  if (ShowTransition) ShowTransition->setActive(true);
}

void Dialogue::HideDialogue() {
  if (HideTransition) HideTransition->setActive(true);
  if (ShowTransition) ShowTransition->setActive(false);
  // Not cancelled by a later ShowDialogue: a panel reopened within the delay still closes.
  callLater("setDefault", animationSpeed);
  // Listeners run at once, while the panel is still active and the delay is running.
  onHide.fire();
}

void Dialogue::setDefault() { object().setActive(false); }

void Dialogue::describe(pf::ClassBuilder<Dialogue>& c) {
  c.field("HideTransition", &Dialogue::HideTransition);
  c.field("ShowTransition", &Dialogue::ShowTransition);
  c.field("animationSpeed", &Dialogue::animationSpeed);
  c.field("onHide", &Dialogue::onHide);
  c.op("ShowDialogue", &Dialogue::ShowDialogue);
  c.op("HideDialogue", &Dialogue::HideDialogue);
  c.op("setDefault", &Dialogue::setDefault);
}
PF_REGISTER(Dialogue)
