// Destroys its own object `time` seconds (scaled) after its start hook. The call is scheduled once:
// an object shown again later is not acted on again. Even at 0 it happens by the timed call, after
// the start hook has returned.
#pragma once

#include "platform/engine/object.h"

class SelfDestroy : public pf::Behaviour {
 public:
  float time = 0;

  void DestroyFunction();

  void onStart() override { callLater("DestroyFunction", time); }
  static void describe(pf::ClassBuilder<SelfDestroy>& c);
};
