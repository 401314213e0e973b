/*
 * Feeds a recording back through the same places a player's input comes in. Pedal and wheel values
 * are handed out one per controller read through the input tap, while actions are matched by frame
 * number: beforeFrame makes the keys and between-frames ones, and actDuringFrame, hooked in before
 * the UI dispatch, makes the rest. Each frame therefore needs beforeFrame, one engine step and
 * afterFrame, in that order. Whatever cannot be matched is counted and the playback goes on.
 */
#include "game/play/RunPlayback.h"

#include "platform/engine/events.h"
#include "platform/misc/log.h"
#include "platform/ui/ui_system.h"
#include "platform/vehicle/vehicle_input.h"
#include "game/play/GameManager.h"

namespace {

pf::DriveInput toDriveInput(const pf::RunInput& r) {
  pf::DriveInput in;
  in.throttle = r.throttle;
  in.brake = r.brake;
  in.steer = r.steer;
  in.handbrake = r.flags & pf::RunInput::Handbrake;
  in.toggleGear = r.flags & pf::RunInput::ToggleGear;
  in.forwardKey = r.flags & pf::RunInput::ForwardKey;
  in.backKey = r.flags & pf::RunInput::BackKey;
  // With neither lever flag set, gearLever keeps its default.
  if (r.flags & pf::RunInput::LeverDrive) in.gearLever = 0;
  if (r.flags & pf::RunInput::LeverReverse) in.gearLever = 1;
  return in;
}

pf::Arg argOf(const pf::RunAction& a) {
  switch (a.argKind) {
    case pf::RunAction::ArgKind::Int:
      return pf::Arg::ofInt(a.argInt);
    case pf::RunAction::ArgKind::Float:
      return pf::Arg::ofFloat(a.argFloat);
    case pf::RunAction::ArgKind::Bool:
      return pf::Arg::ofBool(a.argBool);
    case pf::RunAction::ArgKind::String:
      return pf::Arg::ofString(a.argString);
    case pf::RunAction::ArgKind::None:
      break;
  }
  return pf::Arg::none();
}

pf::UiEvent uiEventOf(pf::RunAction::Event e) {
  switch (e) {
    case pf::RunAction::Event::Down:
      return pf::UiEvent::Down;
    case pf::RunAction::Event::Up:
      return pf::UiEvent::Up;
    case pf::RunAction::Event::Click:
      break;
  }
  return pf::UiEvent::Click;
}

}  // namespace

// The recording is held by reference and must outlive this object. Both hooks capture this, which
// is why the destructor clears them.
RunPlayback::RunPlayback(pf::Engine& engine, const pf::RunRecording& run, GameManager* gm)
    : engine_(engine), run_(run), ui_(engine.system<pf::UiSystem>()), gm_(gm) {
  startFrame_ = engine.frameCount();
  pf::VehicleInputHub::setTap([this](pf::DriveInput& in) {
    // Returning before the index moves leaves the recorded value unused.
    if (gm_ && gm_->pauseUpdate) return;
    if (inputsUsed_ < run_.inputs.size())
      in = toDriveInput(run_.inputs[inputsUsed_++]);
    else {
      in = pf::DriveInput{};
      ranOut_ = true;
    }
  });
  if (ui_) ui_->beforeDispatch = [this](pf::Engine&) { actDuringFrame(); };
}

RunPlayback::~RunPlayback() {
  pf::VehicleInputHub::setTap({});
  if (ui_) ui_->beforeDispatch = {};
}

void RunPlayback::act(const pf::RunAction& a) {
  bool ok = true;
  switch (a.kind) {
    case pf::RunAction::Kind::Key:
      // The key code comes from the recording, so it is checked before it becomes a pf::Key.
      if (a.key >= uint8_t(pf::Key::Count)) {
        ok = false;
        break;
      }
      engine_.input().queueKey(pf::Key(a.key), a.down);
      break;
    case pf::RunAction::Kind::Control:
      ok = ui_ && ui_->deliverRecorded(engine_, a.object, uiEventOf(a.event), {a.x, a.y});
      break;
    case pf::RunAction::Kind::Call: {
      pf::BoundCall c;
      c.target = engine_.find(a.object);
      c.className = a.className;
      c.op = a.op;
      c.arg = argOf(a);
      ok = c.target.get() != nullptr;
      if (ok) pf::BoundEvent::invoke(c);
      break;
    }
  }
  if (!ok) {
    ++missed_;
    pf::Log::warning("Replay: frame " + std::to_string(a.frame) + ": nothing to act on at " +
                     (a.object.empty() ? std::string("a key") : a.object));
  }
}

void RunPlayback::beforeFrame() {
  // Keys and between-frames actions of this frame; the rest waits for the frame's pointer turn.
  for (size_t i = nextAction_; i < run_.actions.size() && run_.actions[i].frame <= frame_; ++i) {
    const pf::RunAction& a = run_.actions[i];
    if (a.frame == frame_ && (a.kind == pf::RunAction::Kind::Key || a.before)) act(a);
  }
}

void RunPlayback::actDuringFrame() {
  // The frame in progress, counted as the recorder counted it.
  uint64_t k = engine_.frameCount() - startFrame_ - 1;
  for (; nextAction_ < run_.actions.size() && run_.actions[nextAction_].frame <= k; ++nextAction_) {
    const pf::RunAction& a = run_.actions[nextAction_];
    // Entries of earlier frames are passed over, not made late. This and beforeFrame's test are
    // opposites, so no action is made twice.
    if (a.frame == k && a.kind != pf::RunAction::Kind::Key && !a.before) act(a);
  }
}
