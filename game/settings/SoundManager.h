// The game's one sound switch. Off disables the scene's sound listener (nothing is heard) and
// deactivates the background music object; on reverses both. Every switch is stored in "Sound" at
// once. The start hook switches sound on: whatever a pause stored is undone by the next scene.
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

  void SoundOn();
  void SoundOff();
  void SetSounds();
  void BackgroundSoundOn();
  void BackgroundSoundOff();

  void onStart() override;
  void onDestroy() override {
    if (instance.get() == this) instance.reset();
  }
  static void describe(pf::ClassBuilder<SoundManager>& c);

 private:
  static inline pf::Ref<SoundManager> instance;
};
