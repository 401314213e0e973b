// A pickup the collecting vehicle drives through: it disappears, and a coin also adds one point to
// the level's temporary points and plays its sound. Fuel, boost and repair only disappear.
#pragma once

#include <string>

#include "platform/engine/object.h"

namespace pf {
class SoundSource;
}

class PowerUps : public pf::Behaviour {
 public:
  enum class PowerUp { coin = 0, fuel = 1, boost = 2, repair = 3 };
  PowerUp bonus = PowerUp::coin;
  std::string tagName;  // the collector's tag, exactly
  pf::Ref<pf::SoundSource> CoinSound, FuelSound, BoostSound, RepairSound;
  // Shown where the pickup was as it goes (an object beside it that removes itself); optional.
  pf::Ref<pf::SceneObject> sparkle;

  void onTriggerEnter(pf::Collider& other) override;
  void collectedBy(pf::SceneObject& other);
  static void describe(pf::ClassBuilder<PowerUps>& c);
};
