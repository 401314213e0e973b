/*
 * Combines the stored on/off choice with a temporary silence, and passes the two stored volumes to
 * the mixer. The choice lives in the preferences and the silence in silenced_, so a pause never
 * overwrites what the player chose. Volumes take a separate path through setVolume and
 * applyVolumes, and do not depend on either.
 */
#include "game/settings/SoundManager.h"

#include <algorithm>
#include <string>

#include "game/ui/start_order.h"
#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"
#include "platform/store/prefs.h"

void SoundManager::onStart() { SetSounds(); }

bool SoundManager::storedOn() { return pf::Prefs::getInt("Sound", 1) == 1; }

void SoundManager::SoundOn() {
  pf::Prefs::setInt("Sound", 1);
  // BackgroundSoundOn does not look at silenced_ itself, so without this test a switch made during
  // a pause would be heard at once.
  if (!silenced_) BackgroundSoundOn();
}

void SoundManager::SoundOff() {
  pf::Prefs::setInt("Sound", 0);
  BackgroundSoundOff();
}

void SoundManager::SetSounds() {
  silenced_ = false;
  // Anything but 1 counts as off.
  if (storedOn())
    BackgroundSoundOn();
  else
    BackgroundSoundOff();
}

void SoundManager::Silence() {
  silenced_ = true;
  BackgroundSoundOff();
}

void SoundManager::BackgroundSoundOn() {
  if (backgroundSounds) backgroundSounds->setActive(true);
  if (audioListener) audioListener->setEnabled(true);
}

void SoundManager::BackgroundSoundOff() {
  if (backgroundSounds) backgroundSounds->setActive(false);
  if (audioListener) audioListener->setEnabled(false);
}

int SoundManager::storedVolume(const char* key) {
  int stored = pf::Prefs::getInt(key, kDefaultVolume);
  int v = std::clamp(stored, 0, 100);
  if (v != stored)
    pf::Log::warning(std::string(key) + " " + std::to_string(stored) + " is outside 0 to 100; using " +
                     std::to_string(v));
  return v;
}

void SoundManager::setVolume(const char* key, int percent) {
  percent = std::clamp(percent, 0, 100);
  // Compares with the raw stored value, so a stored 130 is replaced when 100 is set. Setting 80
  // while nothing is stored writes nothing, as the default already reads as 80.
  if (pf::Prefs::getInt(key, kDefaultVolume) != percent) pf::Prefs::setInt(key, percent);
  applyVolumes();
}

void SoundManager::applyVolumes() {
  pf::Mixer* m = pf::currentMixer();
  // Without a mixer the volumes stay stored, for a later call to apply.
  if (!m) return;
  // The float divisor matters: 80 gives 0.8, where whole-number division would give 0 for
  // everything below 100.
  m->setBusVolume(pf::Bus::Music, storedVolume(kMusicVolume) / 100.0f);
  m->setBusVolume(pf::Bus::Effects, storedVolume(kEffectsVolume) / 100.0f);
}

void SoundManager::describe(pf::ClassBuilder<SoundManager>& c) {
  c.field("audioListener", &SoundManager::audioListener);
  c.field("allSounds", &SoundManager::allSounds);
  c.field("backgroundSounds", &SoundManager::backgroundSounds);
  c.field("fxSounds", &SoundManager::fxSounds);
  c.op("SoundOn", &SoundManager::SoundOn);
  c.op("SoundOff", &SoundManager::SoundOff);
  c.op("SetSounds", &SoundManager::SetSounds);
  c.op("Silence", &SoundManager::Silence);
  c.op("BackgroundSoundOn", &SoundManager::BackgroundSoundOn);
  c.op("BackgroundSoundOff", &SoundManager::BackgroundSoundOff);
  c.startPriority(pc::StartOrder::SoundSwitch);
}
PF_REGISTER(SoundManager)
