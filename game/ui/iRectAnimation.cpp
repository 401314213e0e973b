/*
 * Moves an element from an off-screen start to its authored position. onCreate stores that
 * position and puts the element at its start; onEnable or Animate arms the slide, and onFrame
 * moves it until it arrives. The end is recorded in endedAnimation, set by finish() or by the
 * counter the slide has started, and a slide waiting on this one watches that flag.
 */
#include "game/ui/iRectAnimation.h"

#include <cmath>

#include "platform/audio/sound.h"
#include "platform/engine/engine.h"
#include "platform/engine/registry_fields.h"
#include "platform/ui/controls.h"
#include "game/ui/iCountAnimation.h"

void iRectAnimation::onCreate() {
  getRect = get<pf::RectTransform>();
  // Must be stored before SetOffset, which overwrites the anchored position.
  if (getRect) originalPosition = getRect->anchoredPosition;
  SetOffset();
}

void iRectAnimation::SetOffset() {
  if (!getRect) return;
  // Works from the stored position, so repeated calls give the same start: authored (200, 50) from
  // Left begins at (-1000, 50).
  pf::Vec2 p = originalPosition;
  switch (slideFrom) {
    case SlideFrom::Left:
      p = {-1000, p.y};
      break;
    case SlideFrom::Right:
      p = {1000, p.y};
      break;
    case SlideFrom::Top:
      p = {p.x, 500};
      break;
    case SlideFrom::Buttom:
      p = {p.x, -500};
      break;
    default:
      return;  // an authored number that names no side moves nothing
  }
  getRect->anchoredPosition = p;
}

void iRectAnimation::onEnable() {
  if (!actWhenEnabled) return;
  SetOffset();
  actNow = true;
  endedAnimation = false;
}

void iRectAnimation::finish() {
  endedAnimation = true;
  // A slide armed by onEnable stays enabled for its next showing; others switch off.
  if (!actWhenEnabled) setEnabled(false);
}

void iRectAnimation::onFrame() {
  if (!actNow || endedAnimation) return;
  if (playWhenThisEnds && !playWhenThisEnds->endedAnimation) return;
  if (slidingAudioSource && !slidingAudioSource->isPlaying() && playSound)
    slidingAudioSource->Play();
  if (!getRect) return;

  pf::Vec2 at = getRect->anchoredPosition;
  pf::Vec2 to = originalPosition;
  float dx = to.x - at.x, dy = to.y - at.y;
  float dist = std::sqrt(dx * dx + dy * dy);
  float step = kUnitsPerSecond * pf::Engine::current().realFrameTime();
  // Landing when the rest fits in one step prevents overshoot and keeps the division below from
  // meeting a zero distance. A 0.01 s frame covers 40 units, so 30 left means arrival.
  if (dist <= step || dist == 0) {
    at = to;
  } else {
    at = {at.x + dx / dist * step, at.y + dy / dist * step};
  }
  getRect->anchoredPosition = at;

  dx = to.x - at.x;
  dy = to.y - at.y;
  if (std::sqrt(dx * dx + dy * dy) >= 0.05f) return;
  if (slidingAudioSource && slidingAudioSource->isPlaying() && playSound)
    slidingAudioSource->Stop();
  getRect->anchoredPosition = originalPosition;
  iCountAnimation* counter = object().getInChildren<iCountAnimation>();
  // A counter that already finished (a second showing of this element) will never end the slide
  // for us, so the slide ends here as if there were none.
  if (counter && !counter->endedAnimation) {
    // This branch runs again each frame until the counter is done, so the check keeps Count to one
    // call.
    if (!counter->actNow) counter->Count();
    return;  // the counter ends the slide when it has counted
  }
  finish();
}

void iRectAnimation::describe(pf::ClassBuilder<iRectAnimation>& c) {
  c.field("slideFrom", &iRectAnimation::slideFrom);
  c.field("actWhenEnabled", &iRectAnimation::actWhenEnabled);
  c.field("playSound", &iRectAnimation::playSound);
  c.field("playWhenThisEnds", &iRectAnimation::playWhenThisEnds);
  c.field("slidingAudioSource", &iRectAnimation::slidingAudioSource);
  c.op("SetOffset", &iRectAnimation::SetOffset);
  c.op("Animate", &iRectAnimation::Animate);
}
PF_REGISTER(iRectAnimation)
