// How the game executable hooks the renderer into its engine. The UI draws through the renderer
// from its own side (platform/ui/ui_draw.h): the UI depends on the renderer's 2D layer, never the
// other way round.
#pragma once

#include <string>

#include "platform/misc/log.h"
#include "platform/render/render_system.h"
#include "platform/render/window.h"

namespace pf {

// Adds the render system to an engine whose window (GL context) is open.
inline RenderSystem* installRenderer(Engine& engine) { return installRenderSystem(engine); }

// Saves the frame just drawn (call after the engine step, before the window swaps) as a PNG.
inline bool saveScreenshot(Window& window, const std::string& file) {
  (void)window;
  Engine* e = Engine::currentPtr();
  RenderSystem* rs = e ? e->system<RenderSystem>() : nullptr;
  if (!rs) {
    Log::error("Screenshot: no renderer to read " + file + " from");
    return false;
  }
  return rs->renderer().saveScreenshot(file);
}

}  // namespace pf
