// What a rewarded-ad button pays, kept apart from the button.
//
// A video's reward can arrive after the scene that held the button was unloaded (the network
// answers on its own time). The button then no longer exists, and neither do the targets its
// onComplete event names. The payout keeps the event's calls as they were when the video was
// shown, with the class of each target, and pays them to a behaviour of the same class in the
// scene loaded now (the wallet of the next scene, say). Each shown video pays at most once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/events.h"

class RewardPayout {
 public:
  // A video is shown: remember what it pays; it has not paid yet.
  void arm(const pf::BoundEvent& onComplete);
  // True once per armed video: the caller pays now (fire the live event, or payOrphaned()).
  bool claim();
  // Pays the remembered calls to the targets that still exist, or to a behaviour of the target's
  // class in the loaded scene; a call with neither is dropped with a log line.
  void payOrphaned(const std::string& who) const;

 private:
  struct Call {
    pf::BoundCall call;
    std::string className;  // the class that has the operation, found when armed
  };
  std::vector<Call> calls_;
  bool armed_ = false;
};
