// Distance beeps while parking: rays from the player vehicle's tail (reversing) or nose (creeping
// forward) find the nearest obstacle, and a beep through the mixer repeats faster as it comes
// closer, steady under half a metre. Silent above creeping speed and with nothing within reach.
// The options switch it off ("ParkingAssist" 0; on when absent), at once, also in the middle of a
// run.
#pragma once

#include "platform/engine/object.h"

class ParkingAssist : public pf::Behaviour {
 public:
  float reach = 3.0f;           // metres: obstacles further away are not reported
  float creepSpeedKmh = 12.0f;  // faster than this forward, no beeps

  static bool enabledByOptions();

  // The nearest obstacle the last frame found (reach when none), and the beeps so far.
  float nearest() const { return nearest_; }
  int beeps() const { return beeps_; }
  // Seconds between beeps for a distance: 0 means a steady tone.
  float interval(float distance) const;

  void onFrame() override;
  static void describe(pf::ClassBuilder<ParkingAssist>& c);

 private:
  float nearest_ = 0;
  float sinceBeep_ = 0;
  int beeps_ = 0;
};
