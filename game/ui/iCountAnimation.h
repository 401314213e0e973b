// A label that counts up from 0 (or its authored start) to its own number at 1000 a second of real
// time, with a counting sound, once a slide-in tells it to (Count). When it gets there it marks the
// slide it sits in as ended, then switches itself off. The rate is fixed, not the time: 2500 takes
// 2.5 s. It counts on while the game is paused, and its sound ignores the listener's pause.
#pragma once

#include "platform/engine/object.h"

namespace pf {
class Text;
class SoundSource;
}  // namespace pf

class iCountAnimation : public pf::Behaviour {
 public:
  pf::Ref<pf::Text> text;   // the label on this object, found at creation
  float originalValue = 0;  // counted to
  float targetValue = 0;    // shown while counting
  bool actNow = false;
  bool endedAnimation = false;
  pf::Ref<pf::SoundSource> countingAudioSource;

  static constexpr float kUnitsPerSecond = 1000;

  // Reads the label's number (thousands separators allowed) as the one to count to and shows "0".
  void GetNumber();
  void Count();

  void onCreate() override;
  void onFrame() override;
  static void describe(pf::ClassBuilder<iCountAnimation>& c);
};
