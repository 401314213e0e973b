/*
 * Counts a label up to the number it was showing. GetNumber takes that number as originalValue and
 * puts "0" in the label, Count arms the run, and onFrame moves targetValue towards originalValue,
 * then reports the end to the slide above. GetNumber has to come before Count and while the label
 * still holds the final number: a second call would read the "0" and make that the goal.
 */
#include "game/ui/iCountAnimation.h"

#include <string>

#include "platform/audio/sound.h"
#include "platform/engine/engine.h"
#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"
#include "platform/ui/controls.h"
#include "game/ui/TextCountEffect.h"
#include "game/ui/iRectAnimation.h"

namespace {
// "12,500" and "12500" alike; a comma anywhere but between groups of three is not a number.
std::optional<float> parseGrouped(std::string_view s) {
  std::string plain;
  size_t digitsSinceComma = 0;
  bool sawComma = false, inFraction = false, sawDigit = false;
  for (char c : s) {
    if (c == ',') {
      // Commas need a digit before them, one to three digits before the first and exactly three
      // between: "12,500" passes, while ",500" and "1250,000" do not.
      if (inFraction || !sawDigit || (sawComma && digitsSinceComma != 3) ||
          (!sawComma && digitsSinceComma > 3))
        return std::nullopt;
      sawComma = true;
      digitsSinceComma = 0;
      continue;
    }
    if (c == '.') {
      if (sawComma && digitsSinceComma != 3) return std::nullopt;
      inFraction = true;
    } else if (c >= '0' && c <= '9') {
      sawDigit = true;
      if (!inFraction) ++digitsSinceComma;
    }
    // Signs, spaces and stray characters go through unchanged, so parseNumber decides about them.
    plain.push_back(c);
  }
  // Checks the last group, so "12,50" fails; with a fraction the dot has already checked it.
  if (sawComma && !inFraction && digitsSinceComma != 3) return std::nullopt;
  return TextCountEffect::parseNumber(plain);
}
}  // namespace

void iCountAnimation::onCreate() {
  if (!text) text = get<pf::Text>();
}

void iCountAnimation::GetNumber() {
  if (!text) text = get<pf::Text>();
  if (!text) return;
  auto v = parseGrouped(text->text);
  if (!v) {
    pf::Log::error("iCountAnimation on " + object().path() + ": \"" + text->text +
                   "\" is not a number");
    return;
  }
  originalValue = *v;
  text->text = "0";
}

void iCountAnimation::Count() {
  if (countingAudioSource) {
    countingAudioSource->ignoreListenerPause = true;
    countingAudioSource->ignoreListenerVolume = true;
  }
  actNow = true;
}

void iCountAnimation::onFrame() {
  if (!actNow || endedAnimation) return;
  // Starts the clip again whenever it has run out, so a short sound lasts for the whole count.
  if (countingAudioSource && !countingAudioSource->isPlaying()) countingAudioSource->Play();
  float step = kUnitsPerSecond * pf::Engine::current().realFrameTime();
  float gap = originalValue - targetValue;
  // The step is cut to the gap: from 90 to 100 with a step of 16 it adds 10 and lands exactly.
  targetValue = gap > 0 ? targetValue + std::min(step, gap) : targetValue + std::max(-step, gap);
  if (text) text->text = TextCountEffect::formatWhole(targetValue);
  // A target below the start ends at once: the gap is then negative.
  if (originalValue - targetValue <= 0.05f) {
    if (countingAudioSource && countingAudioSource->isPlaying()) countingAudioSource->Stop();
    if (text) text->text = TextCountEffect::formatWhole(originalValue);
    // Sets the flag without going through the slide's finish(), so the slide stays enabled but its
    // onFrame returns early.
    if (auto* slide = object().getInParent<iRectAnimation>()) slide->endedAnimation = true;
    endedAnimation = true;
    setEnabled(false);
  }
}

void iCountAnimation::describe(pf::ClassBuilder<iCountAnimation>& c) {
  c.field("text", &iCountAnimation::text);
  c.field("originalValue", &iCountAnimation::originalValue);
  c.field("targetValue", &iCountAnimation::targetValue);
  c.field("actNow", &iCountAnimation::actNow);
  c.field("endedAnimation", &iCountAnimation::endedAnimation);
  c.field("countingAudioSource", &iCountAnimation::countingAudioSource);
  c.op("GetNumber", &iCountAnimation::GetNumber);
  c.op("Count", &iCountAnimation::Count);
}
PF_REGISTER(iCountAnimation)
