// The game's one sound switch. Off disables the scene's sound listener (nothing is heard) and
// deactivates the background music object; on reverses both. The player's switches (SoundOn,
// SoundOff) are stored in "Sound" at once; the start hook applies what is stored (absent: on).
// A paused level is silenced without touching the stored choice: a switch made while silenced is
// stored and heard once SetSounds applies the stored choice again (the level resumes).
// Under the switch, the player's two volumes (the Options panel's sliders), whole percent 0 to 100,
// 80 until set: "MusicVolume" for the music bus and "EffectsVolume" for every other sound. Each
// goes to the mixer the moment it is set; the switch off still silences both.
#pragma once

#include "platform/audio/sound.h"
#include "platform/engine/engine.h"

class SoundManager : public pf::Behaviour {
 public:
  pf::Ref<pf::SoundListener> audioListener;
  pf::Ref<pf::SceneObject> allSounds;  // authored, not used
  pf::Ref<pf::SceneObject> backgroundSounds;
  pf::Ref<pf::SceneObject> fxSounds;  // authored, not used

  static SoundManager* Instance() { return pf::sceneInstance(instance, "soundManager"); }

  static constexpr int kDefaultVolume = 80;
  static constexpr const char* kMusicVolume = "MusicVolume";
  static constexpr const char* kEffectsVolume = "EffectsVolume";
  // The stored volume, clamped into 0..100 (a stored value out of range is logged once per read).
  static int storedVolume(const char* key);
  static void setVolume(const char* key, int percent);  // stores and applies
  static void applyVolumes();                            // the stored volumes to the mixer's buses

  void SoundOn();
  void SoundOff();
  void SetSounds();  // applies the stored choice and ends a silence
  void Silence();    // nothing heard until SetSounds; "Sound" is left as it is
  bool silenced() const { return silenced_; }
  // The player's stored choice: "Sound" 1, or no choice stored yet.
  static bool storedOn();
  void BackgroundSoundOn();
  void BackgroundSoundOff();

  void onStart() override;
  void onDestroy() override {
    if (instance.get() == this) instance.reset();
  }
  static void describe(pf::ClassBuilder<SoundManager>& c);

 private:
  static inline pf::Ref<SoundManager> instance;
  bool silenced_ = false;
};
