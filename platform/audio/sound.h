// Sound on scene objects: sound sources and the listener, over the mixer.
//
// - A SoundSource plays a generated clip by name. Deactivating its object (or disabling it) stops
//   it; becoming active again replays it when playOnEnable is set (background music).
//   playDetached() fires a copy that outlives the object (a coin pickup that vanishes at once).
// - A SoundListener is what hears: while no listener is enabled and active nothing is heard (a
//   scene with no listener at all still hears, so menus built without one are not silent). Its
//   volume and pause are global, as there is one pair of ears.
// - Each source plays through a bus, music or effects (mixer.h), whose volumes the player sets.
// - Audio is not paused by the time scale: a paused game keeps its music unless the listener is
//   paused or disabled.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/audio/clips.h"
#include "platform/audio/mixer.h"
#include "platform/engine/engine.h"

namespace pf {

class SoundSource : public Behaviour {
 public:
  std::string clip;  // a generated clip's name (clips.h)
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool playOnEnable = false;
  bool ignoreListenerPause = false;
  bool ignoreListenerVolume = false;
  bool music = false;  // plays through the music bus (else the effects bus)

  void Play();
  void Stop();
  void PlayDetached();
  bool isPlaying() const;
  void setVolume(float v);
  void setPitch(float p);
  void setClip(const std::string& name);
  // For clips made in code rather than named.
  void setClipData(ClipPtr c);

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  static void describe(ClassBuilder<SoundSource>& c);

 private:
  void ensureSource();
  void pushSettings();
  Mixer::SourceId id_ = 0;
  ClipPtr data_;
};

class SoundListener : public Behaviour {
 public:
  SoundListener();
  ~SoundListener() override;
  static inline float volume = 1;     // the listener volume, 0..1
  static inline bool paused = false;  // holds every source that does not ignore the pause
  static void describe(ClassBuilder<SoundListener>& c);
  // Every listener that exists, oldest first, kept as they come and go, so the audio system need
  // not search the scene for them each frame. It holds removed ones until they are freed and ones
  // of scenes not loaded yet: countsInScene() tells those that a search of the scene would find.
  static const std::vector<SoundListener*>& all();
  bool countsInScene() const;
};

// Owns the mixer and the output device, and keeps the mixer's listener in step with the scene.
// With a device it also makes the game's short clips on a background thread of low priority once
// the first frame is drawn (not to slow the start), so that the first coin, crash or finished
// level plays a clip that is ready instead of making it inside that frame (a few milliseconds
// each, the finished level's tune the most).
class AudioSystem : public EngineSystem {
 public:
  // openDevice = false: no SDL output at all (tests mix by hand), and no background work.
  explicit AudioSystem(bool openDevice);
  ~AudioSystem() override;
  Mixer& mixer() { return mixer_; }
  AudioDevice& device() { return device_; }
  void syncListener(Engine& e);
  void afterLateFrame(Engine& e) override { syncListener(e); }
  void endFrame(Engine& e) override;

 private:
  Mixer mixer_;
  AudioDevice device_{mixer_};
  bool prepare_ = false;
  std::atomic<bool> stopPreparing_{false};
  std::thread preparer_;
};

AudioSystem* installAudio(Engine& e, bool openDevice = true);
// The running engine's mixer, or null when no audio system is installed.
Mixer* currentMixer();

}  // namespace pf
