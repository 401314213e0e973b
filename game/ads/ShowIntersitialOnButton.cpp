/*
 * Hooks a click on the button of the same object to Admob's interstitial and registers ShowAd as
 * an operation that can also be called by name; without a button only that second route remains.
 */
#include "game/ads/ShowIntersitialOnButton.h"

#include "game/ads/Admob.h"
#include "platform/engine/registry_fields.h"

void ShowIntersitialOnButton::onStart() {
  button = get<pf::Button>();
  pf::Ref<ShowIntersitialOnButton> self = this;
  if (button)
    button->onClick.addListener(
        [self] {
          if (self) self->ShowAd();
        },
        this, "ShowAd");
}

void ShowIntersitialOnButton::ShowAd() { Admob::Instance()->ShowInterstitial(); }

void ShowIntersitialOnButton::describe(pf::ClassBuilder<ShowIntersitialOnButton>& c) {
  c.op("ShowAd", &ShowIntersitialOnButton::ShowAd);
}
PF_REGISTER(ShowIntersitialOnButton)
