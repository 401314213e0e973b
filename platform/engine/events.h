// Bound events: lists of (target object, operation, optional argument) wired in the scene data,
// resolved at load and fired by the game: button clicks, toggles, reward callbacks...
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/registry.h"

namespace pf {

struct BoundCall {
  Ref<SceneObject> target;
  std::string className;  // optional: which behaviour on the target; "" = the first that has the op
  std::string op;         // an operation of that behaviour, or "SetActive" on the object itself
  Arg arg;
};

class BoundEvent {
 public:
  // Calls every authored call in order, then the run-time listeners (from a snapshot, so a
  // listener may change the list).
  void fire() const;
  // Calls authored without an argument receive `value` (a toggle's state, a slider's value...).
  void fire(const Arg& value) const;
  void add(BoundCall c) { calls_.push_back(std::move(c)); }
  const std::vector<BoundCall>& calls() const { return calls_; }
  std::vector<BoundCall>& calls() { return calls_; }
  bool empty() const { return calls_.empty(); }

  // Run-time listeners (not authored). Each id identifies one added copy.
  using Listener = std::function<void()>;
  // Listeners that want the fired value use addValueListener.
  using ValueListener = std::function<void(const Arg&)>;
  int addValueListener(ValueListener fn, const void* owner = nullptr, std::string tag = {});
  int addListener(Listener fn, const void* owner = nullptr, std::string tag = {});
  void removeListener(int id);
  // Removes every copy added with this owner and tag (e.g. one behaviour's "SwitchToMoveableCar").
  void removeListeners(const void* owner, std::string_view tag);
  void removeAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }

  static void invoke(const BoundCall& c);

  // Fires the event on the player's behalf (the autopilot's stops stand in for a hand on the
  // controls): the player-call listener sees each authored call first, so a run recorder can keep
  // what the player did. Run-time listeners are not told.
  void fireForPlayer() const;
  using PlayerCallTap = std::function<void(const BoundCall&)>;
  static void setPlayerCallTap(PlayerCallTap tap);

 private:
  struct Entry {
    int id;
    const void* owner;
    std::string tag;
    Listener fn;
    ValueListener valueFn;
  };
  std::vector<BoundCall> calls_;
  std::vector<Entry> listeners_;
  int nextId_ = 1;
};

}  // namespace pf
