// The checkpoint counter of a level (filled in by its own change).
#pragma once

#include "platform/engine/engine.h"

class CheckPointManager : public pf::Behaviour {
 public:

  static void describe(pf::ClassBuilder<CheckPointManager>& c);
};
