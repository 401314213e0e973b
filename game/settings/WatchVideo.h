// Authored on some panels; it has no fields and does nothing.
#pragma once

#include "platform/engine/object.h"

class WatchVideo : public pf::Behaviour {
 public:
  static void describe(pf::ClassBuilder<WatchVideo>&) {}
};
