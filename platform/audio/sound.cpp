/*
 * Connects scene objects to the mixer. A source gets its mixer voice on its first Play and from
 * then on drives it by id, copying its own fields over; with no current mixer these calls make no
 * sound. Listeners enter themselves in one shared list, which the audio system reads after the
 * late frame hooks to set the mixer's single listener. The audio system also starts a thread at
 * the end of its first frame to make clips ahead of use, and joins it when destroyed.
 */
#include "platform/audio/sound.h"

#include <algorithm>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"

namespace pf {

Mixer* currentMixer() {
  Engine* e = Engine::currentPtr();
  AudioSystem* a = e ? e->system<AudioSystem>() : nullptr;
  return a ? &a->mixer() : nullptr;
}

// ------------------------------------------------------------------------------------- SoundSource
void SoundSource::ensureSource() {
  Mixer* m = currentMixer();
  // An id this mixer does not know counts as none, and the source is made afresh.
  if (!m || (id_ && m->hasSource(id_))) return;
  id_ = m->createSource();
  // Clip data already set wins over the name. An unknown name leaves the source silent and is
  // logged once, as later calls return above.
  if (!data_ && !clip.empty()) {
    data_ = clips::byName(clip);
    if (!data_) Log::error("Sound: no clip named '" + clip + "' (" + object().path() + ")");
  }
  m->setClip(id_, data_);
  pushSettings();
}

// The fields go over as they are and the mixer clamps its own copy, so a volume of 3 still reads 3
// here but plays as 1. Before the first Play there is no id and nothing is sent.
void SoundSource::pushSettings() {
  Mixer* m = currentMixer();
  if (!m || !id_) return;
  SourceSettings s;
  s.volume = volume;
  s.pitch = pitch;
  s.loop = loop;
  s.ignoreListenerPause = ignoreListenerPause;
  s.ignoreListenerVolume = ignoreListenerVolume;
  s.bus = music ? Bus::Music : Bus::Effects;
  m->setSettings(id_, s);
}

void SoundSource::Play() {
  // Like any component, a source on an inactive object makes no sound.
  if (!isActiveAndEnabled()) return;
  ensureSource();
  if (Mixer* m = currentMixer(); m && id_) {
    // The fields are public and may have been changed without the setters, so they are sent again
    // before each start.
    pushSettings();
    m->play(id_);
  }
}

void SoundSource::Stop() {
  if (Mixer* m = currentMixer(); m && id_) m->stop(id_);
}

void SoundSource::PlayDetached() {
  Mixer* m = currentMixer();
  if (!m) return;
  ClipPtr c = data_ ? data_ : clips::byName(clip);
  if (!c) return;
  // loop is left false: a detached voice has no id to stop it by, and the mixer frees it only once
  // it ends.
  SourceSettings s;
  s.volume = volume;
  s.pitch = pitch;
  s.ignoreListenerPause = ignoreListenerPause;
  s.ignoreListenerVolume = ignoreListenerVolume;
  s.bus = music ? Bus::Music : Bus::Effects;
  m->playDetached(c, s);
}

bool SoundSource::isPlaying() const {
  Mixer* m = currentMixer();
  return m && id_ && m->isPlaying(id_);
}

void SoundSource::setVolume(float v) {
  volume = v;
  pushSettings();
}

void SoundSource::setPitch(float p) {
  pitch = p;
  pushSettings();
}

void SoundSource::setClip(const std::string& name) {
  clip = name;
  // Dropping the old data makes the first Play look up the new name; a source that already exists
  // is given the clip now, which stops it.
  data_ = nullptr;
  if (Mixer* m = currentMixer(); m && id_) {
    data_ = clips::byName(name);
    m->setClip(id_, data_);
  }
}

void SoundSource::setClipData(ClipPtr c) {
  data_ = std::move(c);
  if (Mixer* m = currentMixer(); m && id_) m->setClip(id_, data_);
}

void SoundSource::onEnable() {
  if (playOnEnable) Play();
}

void SoundSource::onDisable() { Stop(); }

void SoundSource::onDestroy() {
  if (Mixer* m = currentMixer(); m && id_) m->destroySource(id_);
  id_ = 0;
}

void SoundSource::describe(ClassBuilder<SoundSource>& c) {
  c.field("clip", &SoundSource::clip);
  c.field("volume", &SoundSource::volume);
  c.field("pitch", &SoundSource::pitch);
  c.field("loop", &SoundSource::loop);
  c.field("playOnEnable", &SoundSource::playOnEnable);
  c.field("ignoreListenerPause", &SoundSource::ignoreListenerPause);
  c.field("ignoreListenerVolume", &SoundSource::ignoreListenerVolume);
  c.field("music", &SoundSource::music);
  c.op("Play", &SoundSource::Play);
  c.op("Stop", &SoundSource::Stop);
  c.op("PlayDetached", &SoundSource::PlayDetached);
  c.op("SetVolume", &SoundSource::setVolume);
  c.op("SetPitch", &SoundSource::setPitch);
}
PF_REGISTER(SoundSource)

namespace {
std::vector<SoundListener*>& listeners() {
  static std::vector<SoundListener*> list;
  return list;
}
}  // namespace

SoundListener::SoundListener() { listeners().push_back(this); }

SoundListener::~SoundListener() {
  auto& list = listeners();
  list.erase(std::find(list.begin(), list.end(), this));
}

const std::vector<SoundListener*>& SoundListener::all() { return listeners(); }

// Destroyed objects stay in memory until the frame ends, and a scene still being built is not
// live, so being in the list is not enough.
bool SoundListener::countsInScene() const {
  const SceneObject* o = objectPtr();
  return !removed() && o && !o->destroyed() && o->scene() && o->scene()->live();
}

void SoundListener::describe(ClassBuilder<SoundListener>&) {}
PF_REGISTER(SoundListener)

// ------------------------------------------------------------------------------------- AudioSystem
AudioSystem::AudioSystem(bool openDevice) : prepare_(openDevice) {
  if (openDevice) device_.open();
}

void AudioSystem::endFrame(Engine&) {
  if (!prepare_) return;
  // Cleared first so that only one thread is ever started: assigning over a joinable std::thread
  // ends the program.
  prepare_ = false;
  preparer_ = std::thread([this] {
#ifdef __linux__
    // Behind the frame's threads: on a two-core machine it takes what they leave.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
    clips::prepareAll(stopPreparing_);
  });
}

// The thread reads stopPreparing_, a member, so it must finish before the members go. The flag is
// checked between clips, so the join may wait for the one being made.
AudioSystem::~AudioSystem() {
  stopPreparing_ = true;
  if (preparer_.joinable()) preparer_.join();
}

void AudioSystem::syncListener(Engine&) {
  bool any = false, hears = false;
  for (const SoundListener* l : SoundListener::all())
    if (l->countsInScene()) {
      any = true;
      hears |= l->isActiveAndEnabled();
    }
  // One disabled listener gives any true and hears false, so silence; no listener at all counts as
  // hearing.
  if (!any) hears = true;
  mixer_.setListenerEnabled(hears);
  mixer_.setListenerVolume(SoundListener::volume);
  mixer_.setListenerPaused(SoundListener::paused);
}

AudioSystem* installAudio(Engine& e, bool openDevice) {
  // A second call returns the first system, and its openDevice is ignored.
  if (AudioSystem* a = e.system<AudioSystem>()) return a;
  return e.addSystem(std::make_unique<AudioSystem>(openDevice));
}

}  // namespace pf
