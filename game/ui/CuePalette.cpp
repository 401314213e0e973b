/*
 * Maps cues to colours from two parallel tables, chosen by the stored "Palette" preference, which
 * is read anew on each call that passes no explicit flag.
 */
#include "game/ui/CuePalette.h"

#include "platform/store/prefs.h"

namespace {
// Both tables keep the order of Cue, since of() indexes them by its value.
constexpr pf::Color kNormal[] = {
    {0, 1, 0, 1}, {1, 235.0f / 255, 4.0f / 255, 1}, {1, 0.16f, 0.1f, 1}};
// Sky blue, yellow and vermillion of the usual colour-blind-safe set.
constexpr pf::Color kSafe[] = {{86.0f / 255, 180.0f / 255, 233.0f / 255, 1},
                               {240.0f / 255, 228.0f / 255, 66.0f / 255, 1},
                               {213.0f / 255, 94.0f / 255, 0, 1}};

// Exact comparison with alpha left out: a faded cue still matches, a slightly different shade does
// not.
bool sameRgb(pf::Color a, pf::Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
}  // namespace

bool CuePalette::colourBlindSafe() { return pf::Prefs::getInt("Palette", 0) == 1; }
void CuePalette::setColourBlindSafe(bool on) { pf::Prefs::setInt("Palette", on ? 1 : 0); }

pf::Color CuePalette::of(Cue c) { return of(c, colourBlindSafe()); }
pf::Color CuePalette::of(Cue c, bool safe) { return (safe ? kSafe : kNormal)[int(c)]; }

pf::Color CuePalette::shown(pf::Color normal) { return shown(normal, colourBlindSafe()); }
pf::Color CuePalette::shown(pf::Color normal, bool safe) {
  if (!safe) return normal;
  // The match keeps its own alpha: {0, 1, 0, 0.5} comes back sky blue at 0.5.
  for (int i = 0; i < 3; ++i)
    if (sameRgb(normal, kNormal[i])) return {kSafe[i].r, kSafe[i].g, kSafe[i].b, normal.a};
  return normal;
}
