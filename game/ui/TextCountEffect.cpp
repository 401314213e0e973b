/*
 * Moves a number from its present value to a target, one step per frame, and writes it into the
 * label as whole digits. ShowNumberCount or ShowAddNumberCount sets both ends; onFrame then has
 * numberCountEffect advance through countStep and print through formatWhole. One of them must be
 * called before the first frame: while current and target are both 0 the count looks finished and
 * the behaviour removes itself.
 */
#include "game/ui/TextCountEffect.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "platform/engine/engine.h"
#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"
#include "platform/ui/controls.h"

bool TextCountEffect::countStep(float& current, float initial, float desired, float rate,
                                float dt) {
  if (current == desired) return false;
  float distance = std::fabs(desired - initial);
  if (desired > initial) {
    // From 0 to 100 at rate 2.5, a frame of 0.1 s adds 25, so four frames arrive; min keeps a long
    // frame from passing the target.
    current = std::min(current + rate * dt * distance, desired);
  } else {
    current = std::max(current - rate * dt * distance, desired);
  }
  // Float sums of the per-frame steps can land a hair short of the target on the frame that
  // should reach it; close enough counts as there, so every count takes the same number of frames.
  if (std::fabs(desired - current) <= distance * 1e-5f) current = desired;
  return true;
}

std::string TextCountEffect::formatWhole(float v) {
  double r = std::nearbyint(double(v));  // the default rounding mode sends halves to even
  if (r == 0) r = 0;                     // no "-0"
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, 0);
  return res.ec == std::errc() ? std::string(buf, res.ptr) : std::string("0");
}

std::optional<float> TextCountEffect::parseNumber(std::string_view text) {
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  float v = 0;
  // The fixed format takes no exponent, so "1e5" stops at the e and fails the end check; the
  // finite check turns away "inf" and "nan", which from_chars accepts.
  auto res = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
  if (res.ec != std::errc() || res.ptr != text.data() + text.size() || !std::isfinite(v))
    return std::nullopt;
  return v;
}

void TextCountEffect::onCreate() {
  if (!textObj) textObj = get<pf::Text>();
}

void TextCountEffect::ShowNumberCount(float value) {
  desiredNumber = value;
  // Starts from the value reached, so a call in mid-count goes on without a jump and the new
  // distance gets the full time again.
  initialNumber = currentNumber;
}

void TextCountEffect::ShowAddNumberCount(float value) {
  if (!textObj) textObj = get<pf::Text>();
  std::string shown = textObj ? textObj->text : std::string();
  auto a = parseNumber(shown);
  if (!a) {
    pf::Log::error("TextCountEffect on " + name() + ": \"" + shown + "\" is not a number");
    return;
  }
  initialNumber = currentNumber = *a;
  desiredNumber = *a + value;
}

void TextCountEffect::numberCountEffect() {
  if (!countStep(currentNumber, initialNumber, desiredNumber, animationTime,
                 pf::Engine::current().frameTime())) {
    // Reached one frame after the target was written, because the step that arrives still returns
    // true.
    object().removeBehaviour(this);
    return;
  }
  if (textObj) textObj->text = formatWhole(currentNumber);
}

void TextCountEffect::describe(pf::ClassBuilder<TextCountEffect>& c) {
  c.field("animationTime", &TextCountEffect::animationTime);
  c.op("ShowNumberCount", &TextCountEffect::ShowNumberCount);
  c.op("ShowAddNumberCount", &TextCountEffect::ShowAddNumberCount);
  c.op("numberCountEffect", &TextCountEffect::numberCountEffect);
}
PF_REGISTER(TextCountEffect)
