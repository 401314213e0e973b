/*
 * Picks one frame cap, testing resting before settled since ten idle seconds satisfy both.
 */
#include "platform/render/frame_pacing.h"

namespace pf {

int FramePacing::fps(double now, int displayFps) const {
  int cap = hidden_ ? kHiddenFps : resting(now) ? kRestingFps : settled(now) ? kSettledFps : 0;
  if (cap == 0) return displayFps;
  return displayFps > 0 && displayFps < cap ? displayFps : cap;
}

}  // namespace pf
