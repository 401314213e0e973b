/*
 * Remembers the graphic's colour at creation, then writes either that or safeColor to it on
 * enabling and on each frame, following the stored palette.
 */
#include "game/ui/PaletteColor.h"

#include "platform/engine/registry_fields.h"
#include "platform/ui/controls.h"
#include "game/ui/CuePalette.h"

void PaletteColor::onCreate() {
  if (auto* g = get<pf::Graphic>()) {
    normal_ = g->color;
    known_ = true;
  }
}

void PaletteColor::apply() {
  auto* g = get<pf::Graphic>();
  // With no graphic at creation there is no authored colour to return to, so nothing is painted.
  if (!g || !known_) return;
  g->color = CuePalette::colourBlindSafe() ? safeColor : normal_;
}

void PaletteColor::describe(pf::ClassBuilder<PaletteColor>& c) {
  c.field("safeColor", &PaletteColor::safeColor);
}
PF_REGISTER(PaletteColor)
