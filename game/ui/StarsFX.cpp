/*
 * Reveals stars by a countdown: onFrame runs currentDelay down, shows the star at currentStar and
 * refills the countdown until the clamped count is reached. Reset rewinds this state for another
 * run.
 */
#include "game/ui/StarsFX.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/registry_fields.h"

int StarsFX::starsToShow() const { return std::clamp(Stars, 0, int(starFX.size())); }

void StarsFX::hideFirstThree() {
  for (size_t i = 0; i < 3 && i < starFX.size(); ++i)
    if (starFX[i]) starFX[i]->setActive(false);
}

void StarsFX::Reset() {
  hideFirstThree();
  currentStar = 0;
  isEnd = false;
  currentDelay = delay;
  hideFirstThree();
}

void StarsFX::onFrame() {
  if (isEnd) return;
  currentDelay -= pf::Engine::current().frameTime();
  if (currentDelay > 0) return;
  // currentStar can be authored, so a negative value is raised before it serves as an index.
  if (currentStar < 0) currentStar = 0;
  // The end is noticed one delay after the last star: two stars at 0.5 s intervals appear at about
  // 0.5 and 1.0, and isEnd follows at 1.5.
  if (currentStar >= starsToShow()) {
    isEnd = true;
    currentStar = 0;
    currentDelay = delay;
    return;
  }
  // Refilled in full without carrying over the excess, so a long frame reveals one star at most.
  currentDelay = delay;
  if (auto& star = starFX[size_t(currentStar)]) star->setActive(true);
  ++currentStar;
}

void StarsFX::describe(pf::ClassBuilder<StarsFX>& c) {
  c.field("starFX", &StarsFX::starFX);
  c.field("Stars", &StarsFX::Stars);
  c.field("currentStar", &StarsFX::currentStar);
  c.field("delay", &StarsFX::delay);
  c.field("currentDelay", &StarsFX::currentDelay);
  c.field("isEnd", &StarsFX::isEnd);
  c.op("Reset", &StarsFX::Reset);
}
PF_REGISTER(StarsFX)
