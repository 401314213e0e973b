/*
 * Splits paying a reward into steps that share calls_ and armed_. arm() takes a snapshot of the
 * event's calls, claim() uses up the one payment of that showing, and payOrphaned() replays the
 * snapshot when no button is left to fire the event. payOrphaned() does not look at armed_, so
 * claim() must have returned true first.
 */
#include "game/ads/RewardPayout.h"

#include "platform/engine/engine.h"
#include "platform/engine/registry.h"
#include "platform/misc/log.h"

void RewardPayout::arm(const pf::BoundEvent& onComplete) {
  calls_.clear();
  for (const pf::BoundCall& c : onComplete.calls()) {
    std::string cls = c.className;
    // The class has to be looked up now, while the target still exists. If no behaviour has the
    // operation, the name stays empty and only a live target can be paid.
    if (cls.empty())
      if (pf::SceneObject* t = c.target.get())
        for (auto& b : t->behaviours())
          if (!b->removed() && b->classInfo().op(c.op)) {
            cls = b->classInfo().name;
            break;
          }
    calls_.push_back({c, cls});
  }
  armed_ = true;
}

bool RewardPayout::claim() {
  if (!armed_) return false;
  armed_ = false;
  return true;
}

namespace {
pf::Behaviour* findWithOp(const pf::SceneObject& o, const std::string& cls, const std::string& op) {
  if (o.destroyed()) return nullptr;
  for (auto& b : o.behaviours())
    if (!b->removed() && b->classInfo().name == cls && b->classInfo().op(op)) return b.get();
  for (auto& c : o.children())
    if (pf::Behaviour* b = findWithOp(*c, cls, op)) return b;
  return nullptr;
}
}  // namespace

void RewardPayout::payOrphaned(const std::string& who) const {
  pf::Engine& e = pf::Engine::current();
  for (const Call& c : calls_) {
    if (c.call.target) {
      pf::BoundEvent::invoke(c.call);
      continue;
    }
    pf::Behaviour* to = nullptr;
    // The loaded scene is searched before the persistent one.
    if (!c.className.empty())
      for (pf::Scene* s : {&e.scene(), &e.persistentScene()})
        for (auto& r : s->roots())
          if (!to) to = findWithOp(*r, c.className, c.call.op);
    if (to)
      to->classInfo().op(c.call.op)->call(*to, c.call.arg);
    else
      pf::Log::warning("Reward of " + who + ": " + c.call.op +
                       " dropped, its target left with the scene");
  }
}
