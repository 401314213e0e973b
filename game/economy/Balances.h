// Shows the player's Cash and Gold on a menu panel. When a balance changes (a purchase, a reward)
// the label counts from the old figure to the new one over countSeconds of real time, so the
// change is seen; the first figure shown when the panel opens is shown at once, unless the label
// carries a counter that counts up to it as it appears.
#pragma once

#include <cstdint>

#include "platform/engine/engine.h"

namespace pf {
class Text;
}

class Balances : public pf::Behaviour {
 public:
  pf::Ref<pf::Text> cashText;
  pf::Ref<pf::Text> goldText;
  float countSeconds = 0.6f;

  // The figure a counting label shows `elapsed` seconds after it started from `from` towards `to`.
  static int64_t countedValue(int64_t from, int64_t to, float elapsed, float seconds);

  void onEnable() override;
  void onLateFrame() override;
  static void describe(pf::ClassBuilder<Balances>& c);

 private:
  struct Counter {
    int64_t from = 0, to = 0, shown = 0;
    float elapsed = 0;
    bool started = false;
  };
  void follow(Counter& c, int64_t value, pf::Text* label, float dt);
  Counter cash_, gold_;
};
