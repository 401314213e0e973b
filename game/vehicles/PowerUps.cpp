#include "game/vehicles/PowerUps.h"

#include "game/economy/EconomyManager.h"
#include "game/play/ContactHooks.h"
#include "platform/audio/sound.h"
#include "platform/engine/registry_fields.h"

void PowerUps::onTriggerEnter(pf::Collider& other) {
  if (pf::SceneObject* o = contactObject(other)) collectedBy(*o);
}

void PowerUps::collectedBy(pf::SceneObject& other) {
  if (other.tag() != tagName) return;
  if (bonus == PowerUp::coin) {
    EconomyManager::Instance()->AddTempPoints(1);
    if (CoinSound) CoinSound->Play();
  }
  if (sparkle) sparkle->setActive(true);
  // Gone at once, so the same coin never counts twice (a sound on this object is cut off with it).
  object().setActive(false);
}

void PowerUps::describe(pf::ClassBuilder<PowerUps>& c) {
  c.field("bonus", &PowerUps::bonus);
  c.field("tagName", &PowerUps::tagName);
  c.field("CoinSound", &PowerUps::CoinSound);
  c.field("FuelSound", &PowerUps::FuelSound);
  c.field("BoostSound", &PowerUps::BoostSound);
  c.field("RepairSound", &PowerUps::RepairSound);
  c.field("sparkle", &PowerUps::sparkle);
}
PF_REGISTER(PowerUps)
