// The sound card: an SDL2 audio device that pulls samples from a Mixer on SDL's audio thread.
//
// Machines without a sound card are normal here (servers, CI): when SDL cannot open an output the
// device runs silent, says so in one log line, and the mixer can still be driven by hand.
#pragma once

#include <cstdint>
#include <string>

#include "platform/audio/mixer.h"

namespace pf {

class AudioDevice {
 public:
  explicit AudioDevice(Mixer& mixer) : mixer_(mixer) {}
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // Opens the default output (48 kHz stereo float, SDL converts if the card wants otherwise) and
  // starts pulling. Returns false, logs one line and stays silent when there is no device.
  bool open(int sampleRate = 48000, int bufferFrames = 1024);
  void close();
  bool isOpen() const { return device_ != 0; }
  bool silent() const { return device_ == 0; }
  const std::string& driver() const { return driver_; }
  // Stereo frames the audio thread has pulled so far.
  uint64_t framesPulled() const;

 private:
  static void callback(void* self, uint8_t* stream, int len);
  Mixer& mixer_;
  uint32_t device_ = 0;
  bool ownsSubsystem_ = false;
  std::string driver_;
  uint64_t pulled_ = 0;  // written under SDL's device lock
};

}  // namespace pf
