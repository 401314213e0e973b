/*
 * Plays keyframe clips on scene objects: each track of a clip is sampled at the clip's time and
 * written to its target's transform, colour channels or active flag. Play poses time 0 at once and
 * hands the player to the clip system, which advances it from the next frame on, until it is
 * stopped or a clip that does not loop ends and fires its events. The playing clip is held as an
 * index into the player's list, so code that changes the list must keep the index right. The JSON
 * readers report faults to the load context and go on with what remains usable.
 */
#include "platform/engine/clip_player.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"

namespace pf {

// ----------------------------------------------------------------------------------- Clip data
int ClipTrack::valueCount(ClipProperty p) {
  // Keys have room for four values whatever the property; this says how many a track uses. The
  // reader checks keys against it: a position key is the time plus 3 values.
  switch (p) {
    case ClipProperty::Position:
    case ClipProperty::Rotation:
    case ClipProperty::Scale:
      return 3;
    case ClipProperty::Color:
      return 4;
    case ClipProperty::Alpha:
    case ClipProperty::Active:
      return 1;
  }
  return 1;
}

namespace {
// Turns the fraction u of the way between two keys into a blend weight. Each curve gives 0 at 0
// and 1 at 1; at u = 0.25 smooth gives 0.156, in 0.0625 and out 0.4375. Step holds the earlier key
// until the next one.
float eased(ClipEase e, float u) {
  switch (e) {
    case ClipEase::Linear:
      return u;
    case ClipEase::Step:
      return u >= 1 ? 1.0f : 0.0f;
    case ClipEase::Smooth:
      return u * u * (3 - 2 * u);
    case ClipEase::In:
      return u * u;
    case ClipEase::Out:
      return 1 - (1 - u) * (1 - u);
  }
  return u;
}
}  // namespace

// Needs keys sorted by time. Outside their range the first or last key holds, and is returned with
// its own time rather than t.
ClipKey ClipTrack::sample(float t) const {
  if (keys.empty()) return {};
  if (t <= keys.front().time) return keys.front();
  if (t >= keys.back().time) return keys.back();
  // The last key at or before t; keys at the same time make a jump.
  size_t i = 0;
  while (i + 1 < keys.size() && keys[i + 1].time <= t) ++i;
  // Here t is before the last key, so the scan stopped early enough for i + 1 to exist. With keys
  // at 0, 1, 1 and 2, t = 1 gives i = 2, the second key at 1, so the jump has already happened.
  const ClipKey& a = keys[i];
  const ClipKey& b = keys[i + 1];
  float span = b.time - a.time;
  // For keys at 1 and 3, t = 1.5 gives u = 0.25.
  float u = span > 0 ? (t - a.time) / span : 1.0f;
  // The active flag switches at keys; a blend of on and off means nothing.
  float w = property == ClipProperty::Active ? 0.0f : eased(ease, u);
  ClipKey out;
  out.time = t;
  for (int k = 0; k < 4; ++k) out.v[k] = a.v[k] + (b.v[k] - a.v[k]) * w;
  return out;
}

float AnimationClip::duration() const {
  // A negative length means none was given. One that was given wins over the keys: with keys up to
  // 2 and a length of 3, the last pose holds for a second. A length of 0 is valid and ends the
  // clip on its first advance.
  if (length >= 0) return length;
  float d = 0;
  for (auto& tr : tracks)
    if (!tr.keys.empty()) d = std::max(d, tr.keys.back().time);
  // Takes the last key of each track as its latest, which holds because keys are sorted.
  return d;
}

// ------------------------------------------------------------------------------ ClipChannels
namespace {
struct ColorChannel {
  ClipChannels::GetColor get;
  ClipChannels::SetColor set;
};
// Both channel lists are statics inside functions, so code can register a channel during its own
// static initialisation, before this file's globals are ready.
std::vector<ClipChannels::SetPosition>& positionChannels() {
  static std::vector<ClipChannels::SetPosition> v;
  return v;
}
std::vector<ColorChannel>& colorChannels() {
  static std::vector<ColorChannel> v;
  return v;
}
}  // namespace

void ClipChannels::addPosition(SetPosition set) { positionChannels().push_back(set); }
void ClipChannels::addColor(GetColor get, SetColor set) { colorChannels().push_back({get, set}); }

void ClipChannels::applyPosition(SceneObject& o, Vec3 p) {
  // The first channel that returns true has taken the position, so the order of registration
  // matters. The transform is set only if none did.
  for (auto set : positionChannels())
    if (set(o, p)) return;
  o.transform().setLocalPosition(p);
}

void ClipChannels::applyColor(SceneObject& o, Color c) {
  // Unlike a position, a colour goes to every channel, as one object may have several coloured
  // parts.
  for (auto& ch : colorChannels()) ch.set(o, c);
}

void ClipChannels::applyAlpha(SceneObject& o, float a) {
  for (auto& ch : colorChannels()) {
    Color c;
    // Each channel's own colour is read back and only its alpha replaced, so parts of different
    // colours keep them. A getter that returns false has nothing to fade on this object.
    if (!ch.get(o, c)) continue;
    c.a = a;
    ch.set(o, c);
  }
}

// -------------------------------------------------------------------------------- ClipPlayer
const AnimationClip* ClipPlayer::findClip(std::string_view clipName) const {
  for (auto& c : clips)
    if (c.name == clipName) return &c;
  return nullptr;
}

// A clip of the same name is replaced in place, so the index stays right and a playing clip goes
// on from the same time with the new data.
AnimationClip& ClipPlayer::addClip(AnimationClip clip) {
  std::string playing = current_ >= 0 ? clips[current_].name : std::string();
  for (auto& c : clips)
    if (c.name == clip.name) {
      c = std::move(clip);
      return c;
    }
  // Growing the list can invalidate clip references and pointers that addClip and findClip gave
  // out before.
  clips.push_back(std::move(clip));
  // The vector may have moved; the playing clip is found again by name.
  if (!playing.empty())
    for (size_t i = 0; i < clips.size(); ++i)
      if (clips[i].name == playing) current_ = int(i);
  return clips.back();
}

void ClipPlayer::Play(const std::string& clipName) {
  int found = -1;
  for (size_t i = 0; i < clips.size(); ++i)
    if (clips[i].name == clipName) found = int(i);
  // Both refusals return before any state changes, so a failed call leaves a clip that is already
  // playing alone.
  if (found < 0) {
    Log::error("Clip '" + clipName + "' not found on " +
               (objectPtr() ? object().path() : std::string("?")));
    return;
  }
  if (!isActiveAndEnabled()) {
    Log::warning("Clip '" + clipName + "' not played: " +
                 (objectPtr() ? object().path() : std::string("?")) + " is inactive");
    return;
  }
  // Set before posing: a track may switch this object off, which stops the player, and setting the
  // index afterwards would undo that.
  current_ = found;
  time_ = 0;
  Engine* e = Engine::currentPtr();
  // The clip system skips the player until the frame count passes this. A clip started in frame 10
  // first advances in frame 11, so its opening pose gets a frame of its own.
  playedFrame_ = e ? e->frameCount() : 0;
  // Posed now so that the objects do not show their old state until the next advance.
  pose(clips[found], 0);
  // Without an engine or a clip system the clip stays at its opening pose, as the system is what
  // calls advance.
  if (e)
    if (auto* sys = e->system<ClipSystem>()) sys->track(this);
}

// Objects stay as last posed and no end event fires. The clip system drops the player from its
// list at the end of its next pass.
void ClipPlayer::Stop() { current_ = -1; }

bool ClipPlayer::isPlaying(std::string_view clipName) const {
  if (current_ < 0) return false;
  // An empty name asks whether any clip is playing.
  return clipName.empty() || clips[current_].name == clipName;
}

// fn receives the name of the clip that ended, which advance passes as the event's string. An
// empty fn is accepted and does nothing.
int ClipPlayer::addEndListener(std::function<void(const std::string&)> fn, const void* owner) {
  return onClipEnd.addValueListener(
      [fn = std::move(fn)](const Arg& a) {
        if (fn) fn(a.s);
      },
      owner);
}

void ClipPlayer::onEnable() {
  if (!playOnActivate.empty()) Play(playOnActivate);
}

// The time is not kept: a player that is enabled again starts its playOnActivate clip from 0.
void ClipPlayer::onDisable() { Stop(); }

void ClipPlayer::pose(const AnimationClip& clip, float t) {
  for (auto& tr : clip.tracks) {
    // A track whose target has been destroyed is skipped. Testing hasTarget, not just the
    // reference, keeps it from falling back to the player's own object.
    SceneObject* o = tr.hasTarget ? tr.target.get() : objectPtr();
    if (!o || tr.keys.empty()) continue;
    ClipKey k = tr.sample(t);
    switch (tr.property) {
      case ClipProperty::Position:
        ClipChannels::applyPosition(*o, {k.v[0], k.v[1], k.v[2]});
        break;
      case ClipProperty::Rotation:
        o->transform().setLocalEulerAngles({k.v[0], k.v[1], k.v[2]});
        break;
      case ClipProperty::Scale:
        o->transform().setLocalScale({k.v[0], k.v[1], k.v[2]});
        break;
      case ClipProperty::Color:
        ClipChannels::applyColor(*o, {k.v[0], k.v[1], k.v[2], k.v[3]});
        break;
      case ClipProperty::Alpha:
        ClipChannels::applyAlpha(*o, k.v[0]);
        break;
      case ClipProperty::Active:
        // This can switch off the player's own object and so stop the player in the middle of the
        // loop; the remaining tracks are still posed.
        o->setActive(k.v[0] >= 0.5f);
        break;
    }
  }
}

void ClipPlayer::advance(float dt) {
  if (current_ < 0) return;
  // Kept because pose can clear current_, which is compared with this afterwards.
  int index = current_;
  const AnimationClip& clip = clips[index];
  float len = clip.duration();
  time_ += dt;
  // A loop of length 0 is not wrapped, as fmod by 0 gives NaN; it ends below like any other clip.
  if (clip.loop && len > 0) {
    // The remainder carries over: at 1.9 of a 2 second loop, a step of 0.3 lands on 0.2. A loop
    // that wraps fires no end event.
    time_ = std::fmod(time_, len);
    pose(clip, time_);
    return;
  }
  // A hair of slack so that N frames of 1/N seconds end the clip in the Nth frame.
  if (time_ + 1e-5f < len) {
    pose(clip, time_);
    return;
  }
  // Set to the exact end, so that a long frame still leaves the objects in the final pose.
  time_ = len;
  pose(clip, len);
  if (current_ != index) return;  // a posed active flag switched this player off
  // Cleared before the events, so that a listener sees the player as stopped and may call Play
  // without having it undone here.
  current_ = -1;
  // Copies: an end call may replace the clips or destroy this player.
  std::string name = clip.name;
  BoundEvent clipEnd = clip.onEnd;
  BoundEvent playerEnd = onClipEnd;
  // The clip's own event goes first, then the player's. From here on only the local copies are
  // used.
  clipEnd.fire();
  playerEnd.fire(Arg::ofString(name));
}

namespace {
// An unknown name also returns Position, so callers must look at ok to tell the two apart.
ClipProperty propertyByName(const std::string& s, bool& ok) {
  ok = true;
  if (s == "position") return ClipProperty::Position;
  if (s == "rotation") return ClipProperty::Rotation;
  if (s == "scale") return ClipProperty::Scale;
  if (s == "color") return ClipProperty::Color;
  if (s == "alpha") return ClipProperty::Alpha;
  if (s == "active") return ClipProperty::Active;
  ok = false;
  return ClipProperty::Position;
}

ClipEase easeByName(const std::string& s, bool& ok) {
  ok = true;
  if (s == "linear") return ClipEase::Linear;
  if (s == "step") return ClipEase::Step;
  if (s == "smooth") return ClipEase::Smooth;
  if (s == "in") return ClipEase::In;
  if (s == "out") return ClipEase::Out;
  ok = false;
  return ClipEase::Linear;
}

// Reads one track into `tr`; every fault goes to ctx with its JSON path.
void readTrack(ClipTrack& tr, const nlohmann::json& j, LoadContext& ctx) {
  if (!j.is_object()) {
    ctx.error("a track is an object, got " + std::string(j.type_name()));
    return;
  }
  // Each check extends the path in ctx.where to name the faulty spot. Every exit after this puts
  // base back, since the caller goes on using it.
  const std::string base = ctx.where;
  // Unknown keys are reported but do not stop the rest of the track from being read.
  for (auto& [key, val] : j.items())
    if (key != "target" && key != "property" && key != "ease" && key != "keys") {
      ctx.where = base + "/" + key;
      ctx.error("unknown key '" + key + "' in a track");
    }
  ctx.where = base + "/property";
  bool ok = false;
  if (!j.contains("property") || !j["property"].is_string()) {
    // With no property to point at, the error names the track itself.
    ctx.where = base;
    ctx.error("a track needs \"property\": position, rotation, scale, color, alpha or active");
  } else {
    tr.property = propertyByName(j["property"].get<std::string>(), ok);
    if (!ok)
      ctx.error("unknown property '" + j["property"].get<std::string>() +
                "' (position, rotation, scale, color, alpha or active)");
  }
  if (j.contains("ease")) {
    ctx.where = base + "/ease";
    bool eok = false;
    if (j["ease"].is_string()) tr.ease = easeByName(j["ease"].get<std::string>(), eok);
    // eok is still false when the value is not a string, so one message covers both faults.
    if (!eok) ctx.error("\"ease\" is one of linear, step, smooth, in, out");
  }
  if (j.contains("target")) {
    ctx.where = base + "/target";
    tr.hasTarget = true;
    auto e = FieldCodec<Ref<SceneObject>>::read(tr.target, j["target"], ctx);
    if (!e.empty()) ctx.error(e);
    // An explicit null means the same as leaving the target out: the track moves the player's own
    // object.
    if (j["target"].is_null()) tr.hasTarget = false;
  }
  ctx.where = base + "/keys";
  if (!ok) {  // the keys' size depends on the property
    ctx.where = base;
    return;
  }
  if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty()) {
    ctx.error("a track needs \"keys\": a list of [time, value...]");
    ctx.where = base;
    return;
  }
  const auto& keys = j["keys"];
  const int want = ClipTrack::valueCount(tr.property);
  tr.keys.reserve(keys.size());
  float lastTime = 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    ctx.where = base + "/keys/" + std::to_string(i);
    const auto& k = keys[i];
    // A colour key may leave out alpha: [0.5, 1, 0, 0] is opaque red at half a second.
    bool colorRgb = tr.property == ClipProperty::Color && k.is_array() && k.size() == 4;
    if (!k.is_array() || (int(k.size()) != want + 1 && !colorRgb)) {
      ctx.error("a key is [time, " + std::to_string(want) + " number" + (want > 1 ? "s" : "") +
                (tr.property == ClipProperty::Color ? " (or 3)" : "") + "]");
      // A faulty key is dropped and the rest are still read, so one load reports all the bad keys.
      continue;
    }
    ClipKey key;
    key.v[3] = 1;  // colours without alpha are opaque
    bool numbers = true;
    for (size_t n = 0; n < k.size(); ++n) {
      if (!k[n].is_number()) {
        numbers = false;
        break;
      }
      float f = k[n].get<float>();
      // Checked after the conversion, because a number that is finite in JSON may not fit a float.
      if (!std::isfinite(f)) numbers = false;
      // Entry 0 is the time and entry n goes to v[n - 1]. The size check above allows at most five
      // entries, so v[3] is the last one written.
      if (n == 0)
        key.time = f;
      else
        key.v[n - 1] = f;
    }
    if (!numbers) {
      ctx.error("a key holds finite numbers only");
      continue;
    }
    if (key.time < 0) {
      ctx.error("a key's time must not be negative");
      continue;
    }
    // Compared with the last key that was accepted: of times 0, 2, 1 and 3, only the 1 is dropped.
    // Equal times pass, since they make a jump. Sampling and duration rely on this order.
    if (!tr.keys.empty() && key.time < lastTime) {
      ctx.error("keys go by rising time (" + std::to_string(key.time) + " after " +
                std::to_string(lastTime) + ")");
      continue;
    }
    lastTime = key.time;
    tr.keys.push_back(key);
  }
  ctx.where = base;
}

void readClip(AnimationClip& clip, const nlohmann::json& j, LoadContext& ctx) {
  if (!j.is_object()) {
    ctx.error("a clip is an object, got " + std::string(j.type_name()));
    return;
  }
  // Kept to build the path of each key below and put back at the end, as in readTrack.
  const std::string base = ctx.where;
  for (auto& [key, val] : j.items()) {
    ctx.where = base + "/" + key;
    if (key == "name") {
      if (!val.is_string() || val.get<std::string>().empty())
        ctx.error("\"name\" must be a non-empty string");
      else
        clip.name = val.get<std::string>();
    } else if (key == "length") {
      if (!val.is_number() || !std::isfinite(val.get<double>()) || val.get<double>() < 0)
        ctx.error("\"length\" is a number of seconds, 0 or more");
      else
        clip.length = val.get<float>();
    } else if (key == "loop") {
      if (!val.is_boolean())
        ctx.error("expected true/false, got " + std::string(val.type_name()));
      else
        clip.loop = val.get<bool>();
    } else if (key == "tracks") {
      if (!val.is_array()) {
        ctx.error("\"tracks\" must be an array");
        continue;
      }
      clip.tracks.resize(val.size());  // sized once: deferred targets point into it
      for (size_t i = 0; i < val.size(); ++i) {
        ctx.where = base + "/tracks/" + std::to_string(i);
        readTrack(clip.tracks[i], val[i], ctx);
      }
    } else if (key == "onEnd") {
      auto e = readBoundEvent(clip.onEnd, val, ctx);
      if (!e.empty()) ctx.error(e);
    } else {
      ctx.error("unknown key '" + key + "' in a clip");
    }
  }
  ctx.where = base;
  // Only a missing name is reported here; an empty one was already reported in the loop.
  if (!j.contains("name")) ctx.error("a clip needs a \"name\"");
}
}  // namespace

// A specialisation has to come before the first use of its type, so this stays above describe,
// which registers the clips field.
template <>
struct FieldCodec<std::vector<AnimationClip>> {
  static std::string read(std::vector<AnimationClip>& v, const nlohmann::json& j,
                          LoadContext& ctx) {
    // Only a value of the wrong type is returned as an error. Faults inside the clips go to ctx,
    // so the empty result at the end does not mean that there were none.
    if (!j.is_array()) return "expected an array of clips, got " + std::string(j.type_name());
    // Cleared first so that each clip starts from its defaults and not from what the list held
    // before.
    v.clear();
    v.resize(j.size());  // sized once: deferred references point into it
    const std::string base = ctx.where;
    for (size_t i = 0; i < j.size(); ++i) {
      ctx.where = base + "/" + std::to_string(i);
      readClip(v[i], j[i], ctx);
      // Each name is compared with the earlier ones, so the error carries the path of the later
      // clip. Both clips stay in the list.
      for (size_t k = 0; k < i; ++k)
        if (!v[i].name.empty() && v[k].name == v[i].name)
          ctx.error("a second clip named '" + v[i].name + "'");
    }
    ctx.where = base;
    return "";
  }
};

void ClipPlayer::describe(ClassBuilder<ClipPlayer>& c) {
  c.field("clips", &ClipPlayer::clips);
  c.field("playOnActivate", &ClipPlayer::playOnActivate);
  c.field("unscaledTime", &ClipPlayer::unscaledTime);
  c.field("onClipEnd", &ClipPlayer::onClipEnd);
  c.op("Play", &ClipPlayer::Play);
  c.op("Stop", &ClipPlayer::Stop);
}

// -------------------------------------------------------------------------------- ClipSystem
void ClipSystem::track(ClipPlayer* p) {
  // A player is listed once even if it is played again; a second entry would advance it twice a
  // frame.
  for (auto& r : playing_)
    if (r.get() == p) return;
  playing_.push_back(p);
}

// The list can still hold players that have stopped or been destroyed since the last pass, so its
// size is not the answer.
size_t ClipSystem::playingCount() const {
  size_t n = 0;
  for (auto& r : playing_)
    if (ClipPlayer* p = r.get()) n += p->isPlaying();
  return n;
}

void ClipSystem::afterTimedWork(Engine& e) {
  // A snapshot: end events may play clips on other players (they start next frame) or destroy
  // players (their Ref turns empty).
  std::vector<Ref<ClipPlayer>> list = playing_;
  for (auto& r : list) {
    ClipPlayer* p = r.get();
    // Tested as each player's turn comes, since an end event earlier in this pass may have
    // destroyed, stopped or restarted it. A restarted one carries this frame's number and waits
    // for the next.
    if (!p || !p->isPlaying() || p->playedFrame_ >= e.frameCount()) continue;
    if (!p->isActiveAndEnabled()) {
      // Ends the clip without firing its end events.
      p->Stop();
      continue;
    }
    // Real time lets a clip run on while the game's time is slowed or stopped.
    p->advance(p->unscaledTime ? e.realFrameTime() : e.frameTime());
  }
  // Cleans the member list, not the snapshot, so players that end events started during this pass
  // are kept.
  std::erase_if(playing_, [](const Ref<ClipPlayer>& r) { return !r || !r->isPlaying(); });
}

}  // namespace pf

PF_REGISTER_NAMED(pf::ClipPlayer, "ClipPlayer")
