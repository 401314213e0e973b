// Types the label's own text in again each time its object is shown: the typewriter on the same
// object is handed whatever the label holds at that moment (a pop-up whose text was set while it
// was hidden types it in as it appears).
#pragma once

#include "platform/engine/object.h"

class TypeTextOnEnable : public pf::Behaviour {
 public:
  void onEnable() override;
  static void describe(pf::ClassBuilder<TypeTextOnEnable>&) {}
};
