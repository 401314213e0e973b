// On a canvas of extra on-screen buttons drawn over the screen's own (a mechanism's switch, forks
// or lift buttons): while a panel is open over the screen (the pause panel, the results, an ad,
// the help), the canvas is switched off, so its buttons are neither drawn over the panel nor
// pressed through it. It comes back when the panel closes.
#pragma once

#include "platform/engine/object.h"

class BelowPanels : public pf::Behaviour {
 public:
  void onLateFrame() override;
  static void describe(pf::ClassBuilder<BelowPanels>& c);
};
