// The mechanisms' moves as named clips on the moving object: each clip takes the object (or a named
// child) from wherever it is to an authored local pose, easing in and out over its time, and fires
// its end event when it gets there. Playing a clip while another runs starts the new one from the
// pose reached.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/events.h"
#include "platform/engine/object.h"

struct MechanismClip {
  std::string name;
  std::string part;  // child path below the player's object; "" = the object itself
  pf::Vec3 position;
  pf::Vec3 rotation;     // local Euler degrees at the end
  float turn = 0;        // or: degrees about the local up axis from the pose at the start
  bool useTurn = false;  // true: `turn` instead of `rotation`
  float seconds = 1;
  pf::BoundEvent onEnd;
  template <class B>
  static void describeRecord(B& b) {
    b.field("name", &MechanismClip::name);
    b.field("part", &MechanismClip::part);
    b.field("position", &MechanismClip::position);
    b.field("rotation", &MechanismClip::rotation);
    b.field("turn", &MechanismClip::turn);
    b.field("useTurn", &MechanismClip::useTurn);
    b.field("seconds", &MechanismClip::seconds);
    b.field("onEnd", &MechanismClip::onEnd);
  }
};

class MechanismClips : public pf::Behaviour {
 public:
  std::vector<MechanismClip> clips;

  void Play(const std::string& name);
  bool playing() const { return running_ >= 0; }

  void onFrame() override;
  static void describe(pf::ClassBuilder<MechanismClips>& c);

 private:
  int running_ = -1;
  float t_ = 0;
  pf::Ref<pf::SceneObject> part_;
  pf::Vec3 fromPos_;
  pf::Quat fromRot_, toRot_;
};
