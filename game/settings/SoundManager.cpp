#include "game/settings/SoundManager.h"

#include "game/ui/start_order.h"
#include "platform/engine/registry_fields.h"
#include "platform/store/prefs.h"

void SoundManager::onStart() {
  // On first, then whatever is stored, which is by now 1: every load of a scene with a sound
  // manager ends with sound on. That is how the 0 a pause stored gets undone after Home/Restart.
  SoundOn();
  SetSounds();
}

void SoundManager::SoundOn() {
  pf::Prefs::setInt("Sound", 1);
  BackgroundSoundOn();
}

void SoundManager::SoundOff() {
  pf::Prefs::setInt("Sound", 0);
  BackgroundSoundOff();
}

void SoundManager::SetSounds() {
  // Anything but 1 counts as off.
  if (pf::Prefs::getInt("Sound", 0) == 1)
    SoundOn();
  else
    SoundOff();
}

void SoundManager::BackgroundSoundOn() {
  if (backgroundSounds) backgroundSounds->setActive(true);
  if (audioListener) audioListener->setEnabled(true);
}

void SoundManager::BackgroundSoundOff() {
  if (backgroundSounds) backgroundSounds->setActive(false);
  if (audioListener) audioListener->setEnabled(false);
}

void SoundManager::describe(pf::ClassBuilder<SoundManager>& c) {
  c.field("audioListener", &SoundManager::audioListener);
  c.field("allSounds", &SoundManager::allSounds);
  c.field("backgroundSounds", &SoundManager::backgroundSounds);
  c.field("fxSounds", &SoundManager::fxSounds);
  c.op("SoundOn", &SoundManager::SoundOn);
  c.op("SoundOff", &SoundManager::SoundOff);
  c.op("SetSounds", &SoundManager::SetSounds);
  c.op("BackgroundSoundOn", &SoundManager::BackgroundSoundOn);
  c.op("BackgroundSoundOff", &SoundManager::BackgroundSoundOff);
  c.startPriority(pc::StartOrder::SoundSwitch);
}
PF_REGISTER(SoundManager)
