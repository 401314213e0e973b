// The heads-up display (filled in by its own change).
#pragma once

#include "platform/engine/engine.h"

class UiManager : public pf::Behaviour {
 public:

  static void describe(pf::ClassBuilder<UiManager>& c);
};
