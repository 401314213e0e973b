// Marks the store's dialogue panel; it has no fields or operations of its own.
#pragma once

#include "platform/engine/object.h"

class StoreDialogue : public pf::Behaviour {
 public:
  static void describe(pf::ClassBuilder<StoreDialogue>&) {}
};
