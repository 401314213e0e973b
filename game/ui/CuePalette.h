// The colours that tell the player something: a bay's outline (green when something enters a
// sensor, yellow when it leaves), the guide lines' distance bands and the go and stop buttons.
// "Palette" = 1 picks the colour-blind-safe set, in which the three cues stay apart for the common
// red-green colour blindness: sky blue for green, a pure yellow for yellow, vermillion for red.
#pragma once

#include "platform/misc/math.h"

class CuePalette {
 public:
  enum class Cue { Good, Caution, Stop };

  static bool colourBlindSafe();  // "Palette" 1 (off when absent)
  static void setColourBlindSafe(bool on);

  // The cue's colour in the palette in use.
  static pf::Color of(Cue c);
  static pf::Color of(Cue c, bool safe);
  // A colour as shown: the bay's exact green and yellow, and the guide lines' red, become their
  // safe counterparts while the safe palette is on; any other colour is left as it is.
  static pf::Color shown(pf::Color normal);
  static pf::Color shown(pf::Color normal, bool safe);
};
