// Hides (deactivates) its own object `time` seconds (scaled) after its start hook. The call is
// scheduled once: an object shown again later is not acted on again. Even at 0 it happens by the
// timed call, after the start hook has returned.
#pragma once

#include "platform/engine/object.h"

class SelfHide : public pf::Behaviour {
 public:
  float time = 0;

  void HideFunction();

  void onStart() override { callLater("HideFunction", time); }
  static void describe(pf::ClassBuilder<SelfHide>& c);
};
