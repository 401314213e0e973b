/*
 * Ties a button's visibility to trigger contact, and wires its tap to ChangeVehicle on entry.
 */
#include "game/vehicles/SwitchVehicle.h"

#include "platform/engine/registry_fields.h"
#include "platform/ui/controls.h"
#include "game/vehicles/SwitchZone.h"

// The result is the same however often it runs, so several listeners firing on one tap still just
// hide the button.
void SwitchVehicle::ChangeVehicle() {
  if (switchCarButton) switchCarButton->setActive(false);
}

// One more listener on every entry; they are never taken off.
void SwitchVehicle::onTriggerEnter(pf::Collider& other) {
  if (!zoneTagged(other, "Car") || !switchCarButton) return;
  switchCarButton->setActive(true);
  // The listener outlasts this call, so it holds a Ref and tests it before use.
  if (auto* b = switchCarButton->get<pf::Button>())
    b->onClick.addListener(
        [self = pf::Ref<SwitchVehicle>(this)] {
          if (self) self->ChangeVehicle();
        },
        this, "ChangeVehicle");
}

void SwitchVehicle::onTriggerExit(pf::Collider& other) {
  if (zoneTagged(other, "Car") && switchCarButton) switchCarButton->setActive(false);
}

void SwitchVehicle::describe(pf::ClassBuilder<SwitchVehicle>& c) {
  c.field("switchCarButton", &SwitchVehicle::switchCarButton);
  c.op("ChangeVehicle", &SwitchVehicle::ChangeVehicle);
}
PF_REGISTER(SwitchVehicle)
