/*
 * Sums playing mono clips into interleaved stereo from a list of voices. Control calls edit that
 * list or a voice's fields under the mutex; the mixing pass takes the same mutex, moves each
 * sounding voice's cursor through its clip and marks the voice stopped at its end. A voice with an
 * id then waits for another play until it is destroyed, while one with id 0 is dropped in the same
 * pass. Functions named Locked expect the mutex to be held already, as it is not recursive.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace pf {

Mixer::Mixer(int sampleRate) : rate_(std::max(1, sampleRate)) {}

int Mixer::sampleRate() const {
  std::lock_guard lock(mutex_);
  return rate_;
}

void Mixer::setSampleRate(int rate) {
  std::lock_guard lock(mutex_);
  rate_ = std::max(1, rate);
}

// Run wherever a caller's volume or pitch enters a voice, so the mixing pass can use both
// unchecked.
void Mixer::sanitize(SourceSettings& s) {
  // NaN compares false everywhere: map it to the defaults before clamping.
  if (!(s.volume == s.volume)) s.volume = 1;
  if (!(s.pitch == s.pitch)) s.pitch = 1;
  s.volume = std::clamp(s.volume, 0.0f, 1.0f);
  s.pitch = std::clamp(s.pitch, kMinPitch, kMaxPitch);
}

// The pointer is good only while the lock is held, since adding or erasing a voice can move the
// others. Id 0 is refused because detached voices carry it.
Mixer::Voice* Mixer::findLocked(SourceId id) {
  if (id == 0) return nullptr;
  for (auto& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

const Mixer::Voice* Mixer::findLocked(SourceId id) const {
  return const_cast<Mixer*>(this)->findLocked(id);
}

Mixer::SourceId Mixer::createSource() {
  std::lock_guard lock(mutex_);
  Voice v;
  v.id = nextId_++;
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

void Mixer::destroySource(SourceId id) {
  std::lock_guard lock(mutex_);
  // Without the test for 0, destroying the null id would cut off the detached voices.
  std::erase_if(voices_, [id](const Voice& v) { return id != 0 && v.id == id; });
}

bool Mixer::hasSource(SourceId id) const {
  std::lock_guard lock(mutex_);
  return findLocked(id) != nullptr;
}

// The cursor counts samples of the old clip, so it is rewound with the swap; play() must follow
// for the new clip to sound.
void Mixer::setClip(SourceId id, ClipPtr clip) {
  std::lock_guard lock(mutex_);
  if (Voice* v = findLocked(id)) {
    v->clip = std::move(clip);
    v->playing = v->paused = false;
    v->cursor = 0;
  }
}

ClipPtr Mixer::clip(SourceId id) const {
  std::lock_guard lock(mutex_);
  const Voice* v = findLocked(id);
  return v ? v->clip : nullptr;
}

void Mixer::setSettings(SourceId id, const SourceSettings& s) {
  std::lock_guard lock(mutex_);
  if (Voice* v = findLocked(id)) {
    v->s = s;
    sanitize(v->s);
  }
}

SourceSettings Mixer::settings(SourceId id) const {
  std::lock_guard lock(mutex_);
  const Voice* v = findLocked(id);
  return v ? v->s : SourceSettings{};
}

void Mixer::setVolume(SourceId id, float vol) {
  std::lock_guard lock(mutex_);
  if (Voice* v = findLocked(id)) {
    v->s.volume = vol;
    sanitize(v->s);
  }
}

void Mixer::setPitch(SourceId id, float p) {
  std::lock_guard lock(mutex_);
  if (Voice* v = findLocked(id)) {
    v->s.pitch = p;
    sanitize(v->s);
  }
}

void Mixer::setLoop(SourceId id, bool loop) {
  std::lock_guard lock(mutex_);
  if (Voice* v = findLocked(id)) v->s.loop = loop;
}

void Mixer::play(SourceId id) {
  std::lock_guard lock(mutex_);
  if (Voice* v = findLocked(id)) {
    v->cursor = 0;
    v->paused = false;
    v->playing = v->clip && !v->clip->samples.empty();
  }
}

void Mixer::stop(SourceId id) {
  std::lock_guard lock(mutex_);
  if (Voice* v = findLocked(id)) {
    v->playing = v->paused = false;
    v->cursor = 0;
  }
}

void Mixer::pause(SourceId id) {
  std::lock_guard lock(mutex_);
  // playing stays true under a pause, so resume() goes on from the same cursor. A stopped source
  // is not marked.
  if (Voice* v = findLocked(id); v && v->playing) v->paused = true;
}

void Mixer::resume(SourceId id) {
  std::lock_guard lock(mutex_);
  if (Voice* v = findLocked(id)) v->paused = false;
}

bool Mixer::isPlaying(SourceId id) const {
  std::lock_guard lock(mutex_);
  const Voice* v = findLocked(id);
  return v && v->playing && !v->paused;
}

double Mixer::position(SourceId id) const {
  std::lock_guard lock(mutex_);
  const Voice* v = findLocked(id);
  if (!v || !v->clip || v->clip->sampleRate <= 0) return 0;
  // Pitch plays no part, as the cursor is in clip samples: 24000 into a 48000 Hz clip is 0.5
  // seconds.
  return v->cursor / v->clip->sampleRate;
}

void Mixer::playDetached(ClipPtr clip, const SourceSettings& s) {
  if (!clip || clip->samples.empty()) return;
  std::lock_guard lock(mutex_);
  Voice v;
  v.clip = std::move(clip);
  v.s = s;
  sanitize(v.s);
  v.playing = true;
  voices_.push_back(std::move(v));
}

size_t Mixer::voiceCount() const {
  std::lock_guard lock(mutex_);
  return voices_.size();
}

void Mixer::setBusVolume(Bus b, float v) {
  std::lock_guard lock(mutex_);
  busVolume_[int(b)] = (v == v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
}
float Mixer::busVolume(Bus b) const {
  std::lock_guard lock(mutex_);
  return busVolume_[int(b)];
}

void Mixer::setListenerVolume(float v) {
  std::lock_guard lock(mutex_);
  listenerVolume_ = (v == v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
}
float Mixer::listenerVolume() const {
  std::lock_guard lock(mutex_);
  return listenerVolume_;
}
void Mixer::setListenerEnabled(bool on) {
  std::lock_guard lock(mutex_);
  listenerEnabled_ = on;
}
bool Mixer::listenerEnabled() const {
  std::lock_guard lock(mutex_);
  return listenerEnabled_;
}
void Mixer::setListenerPaused(bool on) {
  std::lock_guard lock(mutex_);
  listenerPaused_ = on;
}
bool Mixer::listenerPaused() const {
  std::lock_guard lock(mutex_);
  return listenerPaused_;
}

void Mixer::mix(float* out, int frames) {
  std::lock_guard lock(mutex_);
  mixLocked(out, frames);
}

void Mixer::mixS16(int16_t* out, int frames) {
  std::lock_guard lock(mutex_);
  scratch_.resize(size_t(std::max(0, frames)) * 2);
  mixLocked(scratch_.data(), frames);
  // Summed voices can pass full scale, so the clamp comes before the conversion: 1.5 becomes 32767
  // instead of overflowing int16_t.
  for (size_t i = 0; i < scratch_.size(); ++i)
    out[i] = int16_t(std::lround(std::clamp(scratch_[i], -1.0f, 1.0f) * 32767.0f));
}

void Mixer::mixLocked(float* out, int frames) {
  if (frames <= 0) return;
  std::fill(out, out + size_t(frames) * 2, 0.0f);
  for (Voice& v : voices_) {
    if (!v.playing || v.paused || !v.clip) continue;
    // A paused listener holds the source where it is: it neither sounds nor advances.
    if (listenerPaused_ && !v.s.ignoreListenerPause) continue;
    const std::vector<float>& smp = v.clip->samples;
    const double n = double(smp.size());
    if (smp.empty()) {
      v.playing = false;
      continue;
    }
    // Clip samples to advance per output frame: a 24000 Hz clip at pitch 1 and a 48000 Hz output
    // gives 0.5, so each clip sample spans two frames. rate_ is kept at 1 or more, so the division
    // holds.
    const double step = double(v.s.pitch) * v.clip->sampleRate / rate_;
    float gain = v.s.volume * busVolume_[int(v.s.bus) % kBusCount] *
                 (v.s.ignoreListenerVolume ? 1.0f : listenerVolume_);
    if (!listenerEnabled_) gain = 0;  // still advances: a muted game keeps its sounds in time
    for (int f = 0; f < frames; ++f) {
      if (v.cursor >= n) {
        if (!v.s.loop) {
          v.playing = false;
          v.cursor = 0;
          break;
        }
        // One step can be longer than a short clip, so a single subtraction might not be enough:
        // with 3 samples, 7.5 wraps to 1.5. Keeping the fraction keeps the loop in time.
        v.cursor = std::fmod(v.cursor, n);
      }
      size_t i0 = size_t(v.cursor);
      size_t i1 = i0 + 1;
      // Past the last sample a loop blends towards its first one, to join without a gap, and a
      // one-shot blends towards silence.
      float next = i1 < smp.size() ? smp[i1] : (v.s.loop ? smp[0] : 0.0f);
      float t = float(v.cursor - double(i0));
      float s = (smp[i0] + (next - smp[i0]) * t) * gain;
      out[2 * f] += s;
      out[2 * f + 1] += s;
      v.cursor += step;
    }
    // A non-looping clip that ran out exactly on the last frame is finished too.
    if (v.playing && !v.s.loop && v.cursor >= n) {
      v.playing = false;
      v.cursor = 0;
    }
  }
  // Done after the walk, since erasing inside it would shift the voices being visited.
  std::erase_if(voices_, [](const Voice& v) { return v.id == 0 && !v.playing; });
}

}  // namespace pf
