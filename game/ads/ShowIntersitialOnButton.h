// Makes the button on its own object show the first network's interstitial.
#pragma once

#include "platform/engine/engine.h"
#include "platform/ui/controls.h"

class ShowIntersitialOnButton : public pf::Behaviour {
 public:
  pf::Ref<pf::Button> button;
  void ShowAd();
  void onStart() override;
  static void describe(pf::ClassBuilder<ShowIntersitialOnButton>& c);
};
