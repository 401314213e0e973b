/*
 * Swaps a panel's show and hide transition objects while easing the panel's own scale. Opening
 * activates the object first and then tweens from closedScale to 1; closing tweens back down and
 * leaves the deactivation to a delayed setDefault call. onFrame advances the single tween_ both
 * directions share, so a new start replaces one still in progress.
 */
#include "ui/Dialogue.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/registry_fields.h"
#include "platform/ui/controls.h"

void Dialogue::ShowDialogue() {
  object().setActive(true);
  if (HideTransition) HideTransition->setActive(false);
  if (ShowTransition) {
    ShowTransition->setActive(true);
    startTween(closedScale, 1);
  }
}

void Dialogue::HideDialogue() {
  if (HideTransition) {
    HideTransition->setActive(true);
    // Starts from the scale reached, so closing during the opening does not jump: caught at 0.95,
    // the panel shrinks from there.
    startTween(currentScale(), closedScale);
  }
  if (ShowTransition) ShowTransition->setActive(false);
  // Not cancelled by a later ShowDialogue: a panel reopened within the delay still closes.
  callLater("setDefault", animationSpeed);
}

void Dialogue::setDefault() {
  object().setActive(false);
  tween_.running = false;
  if (HideTransition || ShowTransition) applyScale(1);  // ready for the next plain activation
}

void Dialogue::startTween(float from, float to) {
  tween_ = {true, from, to, 0};
  applyScale(from);
  if (animationSpeed <= 0) {
    tween_.running = false;
    applyScale(to);
  }
}

void Dialogue::onFrame() {
  if (!tween_.running) return;
  tween_.elapsed += pf::Engine::current().frameTime();
  float t = animationSpeed > 0 ? std::clamp(tween_.elapsed / animationSpeed, 0.0f, 1.0f) : 1.0f;
  float eased = 1 - (1 - t) * (1 - t);  // ease out: quick start, soft landing
  // Halfway through a default opening eased is 0.75, which gives 0.85 + 0.15 * 0.75 = 0.9625.
  applyScale(tween_.from + (tween_.to - tween_.from) * eased);
  if (t >= 1) tween_.running = false;
}

void Dialogue::applyScale(float s) {
  if (auto* rt = get<pf::RectTransform>()) rt->scale = {s, s};
}

float Dialogue::currentScale() const {
  auto* rt = get<pf::RectTransform>();
  return rt ? rt->scale.x : 1;
}

void Dialogue::describe(pf::ClassBuilder<Dialogue>& c) {
  c.field("HideTransition", &Dialogue::HideTransition);
  c.field("ShowTransition", &Dialogue::ShowTransition);
  c.field("animationSpeed", &Dialogue::animationSpeed);
  c.field("closedScale", &Dialogue::closedScale);
  c.op("ShowDialogue", &Dialogue::ShowDialogue);
  c.op("HideDialogue", &Dialogue::HideDialogue);
  c.op("setDefault", &Dialogue::setDefault);
}
PF_REGISTER(Dialogue)
