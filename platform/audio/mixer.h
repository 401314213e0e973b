// The sound mixer: sound sources playing clips, and one listener that hears them.
//
// Sections: Clip | SourceSettings (and buses) | Mixer
//
// The mixer knows nothing of SDL: AudioDevice (audio_device.h) calls mix() from the audio thread,
// tests call it directly on a buffer. Every public call takes the mixer's lock, so the game thread
// and the audio thread can both use it. Output is interleaved stereo float at the mixer's rate.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pf {

// ------------------------------------------------------------------------------------------ Clip
// Mono samples in [-1, 1] at their own rate. Clips are immutable once made and shared.
struct Clip {
  std::string name;
  int sampleRate = 48000;
  std::vector<float> samples;
  bool loopsCleanly = false;  // authored as a loop: the end joins the start without a click

  double duration() const { return sampleRate > 0 ? double(samples.size()) / sampleRate : 0.0; }
};
using ClipPtr = std::shared_ptr<const Clip>;

// -------------------------------------------------------------------------------- SourceSettings
// The bus a source plays through: each bus has a volume of its own (the player's music and effects
// volumes), applied after the source's and before the listener's.
enum class Bus : uint8_t { Effects, Music };
constexpr int kBusCount = 2;

struct SourceSettings {
  float volume = 1.0f;  // clamped to [0, 1]
  float pitch = 1.0f;   // playback rate; clamped to [kMinPitch, kMaxPitch]
  bool loop = false;
  bool ignoreListenerPause = false;   // keeps playing while the listener is paused (menu sounds)
  bool ignoreListenerVolume = false;  // not scaled by the listener volume
  Bus bus = Bus::Effects;
};

// ----------------------------------------------------------------------------------------- Mixer
class Mixer {
 public:
  static constexpr float kMinPitch = 0.05f;
  static constexpr float kMaxPitch = 4.0f;
  using SourceId = uint32_t;  // 0 = none

  explicit Mixer(int sampleRate = 48000);
  int sampleRate() const;
  void setSampleRate(int rate);  // the device's rate, set before it starts pulling

  // --- sources: a slot with a clip and settings; ids stay valid until destroySource
  SourceId createSource();
  void destroySource(SourceId id);
  bool hasSource(SourceId id) const;
  void setClip(SourceId id, ClipPtr clip);  // stops the source
  ClipPtr clip(SourceId id) const;
  void setSettings(SourceId id, const SourceSettings& s);
  SourceSettings settings(SourceId id) const;
  void setVolume(SourceId id, float v);
  void setPitch(SourceId id, float p);
  void setLoop(SourceId id, bool loop);

  // Play starts the clip from its beginning, also when it was already playing.
  void play(SourceId id);
  void stop(SourceId id);
  void pause(SourceId id);  // keeps the position; play() restarts, resume() goes on
  void resume(SourceId id);
  bool isPlaying(SourceId id) const;   // true while started and not yet at the end (paused: false)
  double position(SourceId id) const;  // seconds into the clip

  // A fire-and-forget voice that frees itself at its end (a coin pickup that vanishes at once).
  void playDetached(ClipPtr clip, const SourceSettings& s = {});
  size_t voiceCount() const;  // sources plus detached voices still alive

  // --- buses: a volume per bus, 1 at the start
  void setBusVolume(Bus b, float v);  // clamped to [0, 1]; NaN counts as 1
  float busVolume(Bus b) const;

  // --- the listener
  void setListenerVolume(float v);  // clamped to [0, 1]
  float listenerVolume() const;
  // A disabled listener hears nothing; sources go on playing silently.
  void setListenerEnabled(bool on);
  bool listenerEnabled() const;
  // A paused listener holds every source that does not ignore the pause.
  void setListenerPaused(bool on);
  bool listenerPaused() const;

  // --- output
  // Writes `frames` stereo frames (2 floats each), replacing what is in `out`.
  void mix(float* out, int frames);
  // The same as 16-bit signed samples, clamped.
  void mixS16(int16_t* out, int frames);

 private:
  struct Voice {
    SourceId id = 0;  // 0 for a detached voice
    ClipPtr clip;
    SourceSettings s;
    bool playing = false;
    bool paused = false;
    double cursor = 0;  // in clip samples
  };
  void mixLocked(float* out, int frames);
  Voice* findLocked(SourceId id);
  const Voice* findLocked(SourceId id) const;
  static void sanitize(SourceSettings& s);

  mutable std::mutex mutex_;
  int rate_;
  std::vector<Voice> voices_;
  SourceId nextId_ = 1;
  float listenerVolume_ = 1.0f;
  float busVolume_[kBusCount] = {1.0f, 1.0f};
  bool listenerEnabled_ = true;
  bool listenerPaused_ = false;
  std::vector<float> scratch_;  // mixS16's float buffer, reused
};

}  // namespace pf
