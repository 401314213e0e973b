#include "game/economy/Balances.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/engine/registry_fields.h"
#include "platform/store/prefs.h"
#include "platform/ui/controls.h"
#include "game/ui/iCountAnimation.h"

int64_t Balances::countedValue(int64_t from, int64_t to, float elapsed, float seconds) {
  if (!(seconds > 0) || elapsed >= seconds) return to;
  float t = std::max(0.0f, elapsed) / seconds;
  return from + static_cast<int64_t>(static_cast<double>(to - from) * t);
}

void Balances::onEnable() {
  cash_ = {};
  gold_ = {};
  onLateFrame();
}

void Balances::follow(Counter& c, int64_t value, pf::Text* label, float dt) {
  // A label that counts up to its figure when it first appears leaves the label to its counter
  // until it has got there; the figure it counts to is the balance of the moment.
  if (label)
    if (auto* intro = label->object().get<iCountAnimation>(); intro && !intro->endedAnimation) {
      intro->originalValue = float(value);
      c = {value, value, value, 0, true};
      return;
    }
  if (!c.started) {
    c = {value, value, value, 0, true};
  } else if (value != c.to) {
    c.from = c.shown;
    c.to = value;
    c.elapsed = 0;
  } else {
    c.elapsed += dt;
  }
  c.shown = countedValue(c.from, c.to, c.elapsed, countSeconds);
  if (label) label->setText(std::to_string(c.shown));
}

void Balances::onLateFrame() {
  float dt = pf::Engine::current().realFrameTime();
  follow(cash_, pf::Prefs::getIntIn("Cash", 0, 0, INT32_MAX), cashText.get(), dt);
  follow(gold_, pf::Prefs::getIntIn("Gold", 0, 0, INT32_MAX), goldText.get(), dt);
}

void Balances::describe(pf::ClassBuilder<Balances>& c) {
  c.field("cashText", &Balances::cashText);
  c.field("goldText", &Balances::goldText);
  c.field("countSeconds", &Balances::countSeconds);
}
PF_REGISTER(Balances)
