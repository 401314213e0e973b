// Animation clips: named clips of keyframed tracks, played on a scene object by a ClipPlayer.
//
// Sections: Clip data | ClipChannels | ClipPlayer | ClipSystem
//
// Authored form, a component of the object that plays the clips:
//
//   {"type": "ClipPlayer",
//    "unscaledTime": true,           // real time: goes on while the game is paused (default false)
//    "playOnActivate": "Open",       // played from its start each time the object becomes active
//    "onClipEnd": [ ...calls... ],   // fired with the clip's name when any clip ends
//    "clips": [
//      {"name": "Open",
//       "length": 0.2,               // optional; default = the time of the last key of any track
//       "loop": false,               // a looping clip wraps round and never ends
//       "tracks": [
//         {"target": "../Card",      // optional object path (relative to the player's object,
//                                    // or absolute); default = the player's own object
//          "property": "scale",      // position | rotation | scale | color | alpha | active
//          "ease": "out",            // linear (default) | step | smooth | in | out
//          "keys": [[0, 0.85, 0.85, 1], [0.2, 1, 1, 1]]}],   // [time, value...] by rising time
//       "onEnd": [ ...calls... ]}]}  // fired when this clip reaches its end
//
// Values per key: position, rotation (Euler degrees, interpolated per angle so 0 -> 360 is a full
// turn) and scale take three numbers; color takes three or four (r, g, b[, a] in 0..1); alpha and
// active take one (active: 0 or 1, switched at the key, never blended). Positions of UI objects
// are their rect's anchored position (x, y); other objects use the local position. Colour and
// alpha reach whatever draws the target (UI images and labels, mesh renderers). Keys hold the
// values themselves, not offsets: a clip poses its targets the same way every time it plays.
//
// Playing: Play(name) starts the clip from its beginning (also when it is already playing, and it
// replaces any other clip of this player, whose end event is then not fired) and poses the targets
// at time 0 at once. The clip phase of each later frame (after the timed calls, before the late
// frame hooks) adds the frame time, scaled or real as the player says, and poses the targets. The
// frame the clip reaches its length it poses the last keys, stops, and fires the clip's onEnd, then
// the player's onClipEnd and its run-time listeners. An object that becomes inactive stops its
// player where it is (no end event). An unknown clip name is logged, not fatal.
//
// In code: `player->Play("Elivator Up")`, `player->addEndListener([](const std::string& clip){})`.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/events.h"
#include "platform/engine/object.h"

namespace pf {

// ----------------------------------------------------------------------------------- Clip data
enum class ClipProperty { Position, Rotation, Scale, Color, Alpha, Active };
enum class ClipEase { Linear, Step, Smooth, In, Out };

struct ClipKey {
  float time = 0;
  float v[4] = {0, 0, 0, 0};
};

struct ClipTrack {
  Ref<SceneObject> target;  // used when hasTarget; a target that is gone skips the track
  bool hasTarget = false;
  ClipProperty property = ClipProperty::Position;
  ClipEase ease = ClipEase::Linear;
  std::vector<ClipKey> keys;  // by rising time, at least one

  // The value at time t: the first key before it, the last one after it, eased in between.
  ClipKey sample(float t) const;
  static int valueCount(ClipProperty p);
};

struct AnimationClip {
  std::string name;
  float length = -1;  // < 0: the time of the last key
  bool loop = false;
  std::vector<ClipTrack> tracks;
  BoundEvent onEnd;

  float duration() const;
};

// ------------------------------------------------------------------------------ ClipChannels
// Engine parts that own a kind of position or colour teach the clips to reach it, so this folder
// needs no knowledge of the UI or the renderer. Each returns true if it handled the object.
struct ClipChannels {
  using SetPosition = bool (*)(SceneObject&, Vec3);
  using GetColor = bool (*)(SceneObject&, Color&);
  using SetColor = bool (*)(SceneObject&, Color);
  static void addPosition(SetPosition set);
  static void addColor(GetColor get, SetColor set);

  static void applyPosition(SceneObject& o, Vec3 p);
  static void applyColor(SceneObject& o, Color c);
  static void applyAlpha(SceneObject& o, float a);
};

// -------------------------------------------------------------------------------- ClipPlayer
class ClipPlayer : public Behaviour {
 public:
  std::vector<AnimationClip> clips;
  std::string playOnActivate;
  bool unscaledTime = false;
  BoundEvent onClipEnd;

  void Play(const std::string& clipName);
  void Stop();
  bool isPlaying(std::string_view clipName = {}) const;
  const std::string& currentClip() const { return current_ >= 0 ? clips[current_].name : none_; }
  float clipTime() const { return time_; }
  const AnimationClip* findClip(std::string_view clipName) const;
  // Adds a clip made in code; a clip of the same name is replaced.
  AnimationClip& addClip(AnimationClip clip);
  // Called with the clip's name after its authored end events.
  int addEndListener(std::function<void(const std::string&)> fn, const void* owner = nullptr);
  void removeEndListener(int id) { onClipEnd.removeListener(id); }

  void onEnable() override;
  void onDisable() override;
  static void describe(ClassBuilder<ClipPlayer>& c);

 private:
  friend class ClipSystem;
  void advance(float dt);
  void pose(const AnimationClip& clip, float t);

  int current_ = -1;
  float time_ = 0;
  uint64_t playedFrame_ =
      0;  // the clip phase of the frame a clip was played in does not advance it
  static inline const std::string none_;
};

// -------------------------------------------------------------------------------- ClipSystem
// The clip phase of the frame: advances every playing player in the order they were played.
class ClipSystem : public EngineSystem {
 public:
  void afterTimedWork(Engine& e) override;
  void track(ClipPlayer* p);
  size_t playingCount() const;

 private:
  std::vector<Ref<ClipPlayer>> playing_;
};

}  // namespace pf
