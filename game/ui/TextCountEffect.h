// A label that counts its number to a target in a fixed time (0.4 s at the default rate), then
// removes itself. The results panel attaches one to each of its number labels at run time.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/object.h"

namespace pf {
class Text;
}

class TextCountEffect : public pf::Behaviour {
 public:
  pf::Ref<pf::Text> textObj;  // the label on this object, found at creation
  float desiredNumber = 0;
  float initialNumber = 0;
  float currentNumber = 0;
  float animationTime = 2.5f;  // the whole distance takes 1 / animationTime seconds

  void ShowNumberCount(float value);
  void ShowAddNumberCount(float value);  // counts on from the number the label shows
  void numberCountEffect();

  void onCreate() override;
  void onFrame() override { numberCountEffect(); }
  static void describe(pf::ClassBuilder<TextCountEffect>& c);

  // Shared by the counters. One step of scaled time dt: moves current towards desired at a speed
  // proportional to the whole distance from initial, never past it. Returns false, touching
  // nothing, when current already sits on desired.
  static bool countStep(float& current, float initial, float desired, float rate, float dt);
  // A whole number, no separators, the same on every locale; halves go to the even neighbour.
  static std::string formatWhole(float v);
  // A plain decimal number with optional surrounding spaces; nothing for anything else.
  static std::optional<float> parseNumber(std::string_view text);
};
