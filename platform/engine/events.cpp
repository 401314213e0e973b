/*
 * Runs the calls authored in scene data and the run-time listeners of an event. Each way of firing
 * ends in fire(value), which passes the authored calls one by one to invoke() and then calls the
 * listeners. invoke() looks the operation up by name on the target's behaviours at the moment of
 * the call. One player-call tap, shared by all events, hears only fireForPlayer().
 */
#include "platform/engine/events.h"

#include "platform/misc/log.h"

namespace pf {

void BoundEvent::invoke(const BoundCall& c) {
  SceneObject* t = c.target.get();
  if (!t) return;  // target destroyed: dropped quietly
  if (c.op == "SetActive" && c.className.empty()) {
    t->setActive(c.arg.b);
    return;
  }
  for (auto& b : t->behaviours()) {
    if (b->removed()) continue;
    const ClassInfo& ci = b->classInfo();
    if (!c.className.empty() && ci.name != c.className) continue;
    if (const OpInfo* o = ci.op(c.op)) {
      o->call(*b, c.arg);
      // Leaving at once also matters because the operation may have grown the behaviour list this
      // loop walks.
      return;
    }
  }
  Log::error("Bound call: no operation '" + c.op + "' on " + t->path());
}

void BoundEvent::fire() const { fire(Arg{}); }

namespace {
BoundEvent::PlayerCallTap g_playerCallTap;
}

void BoundEvent::setPlayerCallTap(PlayerCallTap tap) { g_playerCallTap = std::move(tap); }

void BoundEvent::fireForPlayer() const {
  // The tap gets each call as authored and walks the live list, so it must not edit this event's
  // calls.
  if (g_playerCallTap)
    for (const BoundCall& c : calls_) g_playerCallTap(c);
  fire();
}

void BoundEvent::fire(const Arg& value) const {
  auto calls = calls_;
  auto listeners = listeners_;
  for (auto& c : calls) {
    if (c.arg.kind == Arg::Kind::None && value.kind != Arg::Kind::None) {
      BoundCall withValue = c;
      withValue.arg = value;
      invoke(withValue);
    } else {
      invoke(c);
    }
  }
  for (auto& l : listeners) {
    if (l.fn) l.fn();
    if (l.valueFn) l.valueFn(value);
  }
}

int BoundEvent::addValueListener(ValueListener fn, const void* owner, std::string tag) {
  int id = nextId_++;
  listeners_.push_back({id, owner, std::move(tag), nullptr, std::move(fn)});
  return id;
}

int BoundEvent::addListener(Listener fn, const void* owner, std::string tag) {
  int id = nextId_++;
  listeners_.push_back({id, owner, std::move(tag), std::move(fn), nullptr});
  return id;
}

// Ids count up and are not reused, so a stale id removes nothing.
void BoundEvent::removeListener(int id) {
  std::erase_if(listeners_, [&](const Entry& e) { return e.id == id; });
}

void BoundEvent::removeListeners(const void* owner, std::string_view tag) {
  std::erase_if(listeners_, [&](const Entry& e) { return e.owner == owner && e.tag == tag; });
}

}  // namespace pf
