/*
 * Asks the first behaviour on an object whose registered Play operation takes a string to play a
 * clip.
 */
#include "game/vehicles/MechanismClip.h"

#include <string>

#include "platform/engine/registry.h"
#include "platform/misc/log.h"

bool playClip(pf::SceneObject* animation, std::string_view clip) {
  // A null object returns false without a log line.
  if (!animation) return false;
  for (auto& b : animation->behaviours()) {
    if (!b) continue;
    const pf::ClassInfo* info = pf::Registry::byType(typeid(*b));
    const pf::OpInfo* op = info ? info->op("Play") : nullptr;
    if (!op || op->argKind != pf::Arg::Kind::String) continue;
    op->call(*b, pf::Arg::ofString(std::string(clip)));
    // True means a player was asked, whatever it did with the name.
    return true;
  }
  pf::Log::warning(animation->path() + " has no animation player for clip \"" + std::string(clip) +
                   "\"");
  return false;
}
