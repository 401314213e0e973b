// How the game executable hooks the renderer into its engine. Kept inline on purpose: it is
// compiled where the game sets itself up, which sees the UI system too, so the renderer's library
// never has to depend on the UI's (the UI already depends on the renderer's 2D layer).
#pragma once

#include <string>

#include "platform/misc/log.h"
#include "platform/render/render_system.h"
#include "platform/render/window.h"

#if __has_include("platform/ui/ui_system.h") && __has_include("platform/ui/ui_draw.h")
#include "platform/ui/ui_draw.h"
#include "platform/ui/ui_system.h"
#define PF_GAME_RENDER_HAS_UI 1
#endif

namespace pf {

// Adds the render system to an engine whose window (GL context) is open, and lets the UI system's
// draw list reach the renderer's canvas; labels then measure with the renderer's fonts.
inline RenderSystem* installRenderer(Engine& engine) {
  RenderSystem* rs = installRenderSystem(engine);
#ifdef PF_GAME_RENDER_HAS_UI
  if (rs)
    if (UiSystem* ui = engine.system<UiSystem>()) {
      useRendererTextMetrics();
      ui->onDraw = [rs](const UiDrawList& list) {
        rs->canvas().begin(list.canvasSize, rs->frameWidth(), rs->frameHeight());
        drawUiList(list, rs->canvas());
      };
    }
#endif
  return rs;
}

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
