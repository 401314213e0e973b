// Draws a UI draw list through the renderer's 2D layer. Only built when the renderer is part of
// the build; headless programs never need it.
#pragma once

#include "platform/ui/draw_list.h"

namespace pf {

class Canvas2D;
class Engine;
class RenderSystem;
// Records every item of the list into the canvas, which the renderer has begun for this frame.
void drawUiList(const UiDrawList& list, Canvas2D& canvas);
// Labels measure with the renderer's fonts from now on (instead of the approximate measurer).
void useRendererTextMetrics();
// Hooks the engine's UI system to the render system: each frame's draw list goes to the renderer's
// canvas, and labels measure with the renderer's fonts. Does nothing without a UI system.
void drawUiWithRenderer(Engine& engine, RenderSystem& rs);

}  // namespace pf
