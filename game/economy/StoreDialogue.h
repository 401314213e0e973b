// Marks the store's dialogue panel. Escape closes the store while it is open.
#pragma once

#include "platform/engine/object.h"

class StoreDialogue : public pf::Behaviour {
 public:
  void onFrame() override;
  static void describe(pf::ClassBuilder<StoreDialogue>&) {}
};
