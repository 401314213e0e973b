/*
 * Connects the mixer to an SDL output: open() starts a device whose callback asks the mixer for
 * samples and counts the frames, and close() undoes it. If open() fails, the object stays closed
 * and can be tried again.
 */
#include "platform/audio/audio_device.h"

#include <SDL.h>

#include "platform/misc/log.h"

namespace pf {

AudioDevice::~AudioDevice() { close(); }

bool AudioDevice::open(int sampleRate, int bufferFrames) {
  // An open device keeps its settings; the new arguments are ignored.
  if (device_) return true;
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      Log::info(std::string("Audio: no sound output (") + SDL_GetError() + "), running silent");
      return false;
    }
    // Remembered so that only a subsystem started here is shut down here, leaving one that was
    // already running alone.
    ownsSubsystem_ = true;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = sampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = Uint16(bufferFrames);
  want.callback = &AudioDevice::callback;
  want.userdata = this;
  // No allowed changes: SDL converts to whatever the card takes, so the mixer's format is fixed.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) {
    Log::info(std::string("Audio: no sound output (") + SDL_GetError() + "), running silent");
    if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ownsSubsystem_ = false;
    return false;
  }
  const char* drv = SDL_GetCurrentAudioDriver();
  driver_ = drv ? drv : "";
  // SDL opens the device paused, so the mixer learns its rate before the first callback can run.
  mixer_.setSampleRate(have.freq);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioDevice::close() {
  if (device_) {
    SDL_CloseAudioDevice(device_);  // waits for a running callback to return
    device_ = 0;
  }
  if (ownsSubsystem_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ownsSubsystem_ = false;
  }
}

uint64_t AudioDevice::framesPulled() const {
  // Without a device no callback runs, so the count needs no lock.
  if (!device_) return pulled_;
  SDL_LockAudioDevice(device_);
  uint64_t n = pulled_;
  SDL_UnlockAudioDevice(device_);
  return n;
}

void AudioDevice::callback(void* self, uint8_t* stream, int len) {
  auto* d = static_cast<AudioDevice*>(self);
  // A stereo float frame takes 8 bytes: 8192 bytes make 1024 frames.
  int frames = len / int(2 * sizeof(float));
  d->mixer_.mix(reinterpret_cast<float*>(stream), frames);
  d->pulled_ += uint64_t(frames);
}

}  // namespace pf
