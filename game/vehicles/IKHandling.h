// Kept so scenes that carry it still load; its hooks do nothing.
#pragma once

#include "platform/engine/object.h"

class IKHandling : public pf::Behaviour {
 public:
  static void describe(pf::ClassBuilder<IKHandling>&) {}
};
