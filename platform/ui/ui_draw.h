// Draws a UI draw list through the renderer's 2D layer. Only built when the renderer is part of
// the build; headless programs never need it.
#pragma once

#include "platform/ui/draw_list.h"

namespace pf {

class Canvas2D;
// Records every item of the list into the canvas, which the renderer has begun for this frame.
void drawUiList(const UiDrawList& list, Canvas2D& canvas);
// Labels measure with the renderer's fonts from now on (instead of the approximate measurer).
void useRendererTextMetrics();

}  // namespace pf
