/*
 * Turns presses on a scrollbar into a two-position gear lever and, between presses, makes it show
 * the driven vehicle's gear. held_ keeps the late-frame sync from pulling the handle away during a
 * press, and end_ remembers the resting end that a tap flips from.
 */
#include "game/vehicles/GearLever.h"

#include <cmath>

#include "platform/engine/registry_fields.h"
#include "platform/ui/controls.h"
#include "platform/vehicle/vehicle_controller.h"
#include "game/play/GameManager.h"

pf::Scrollbar* GearLever::lever() const { return get<pf::Scrollbar>(); }

void GearLever::onCreate() {
  auto* events = get<pf::PointerEvents>();
  if (!events) events = object().addBehaviour<pf::PointerEvents>();
  pf::Ref<GearLever> self(this);
  using K = pf::PointerEvents::Kind;
  events->add(K::Down, [self](pf::PointerData&) {
    if (GearLever* g = self.get()) g->pressed();
  });
  events->add(K::Drag, [self](pf::PointerData&) {
    if (GearLever* g = self.get()) g->dragged_ = true;
  });
  events->add(K::Up, [self](pf::PointerData&) {
    if (GearLever* g = self.get()) g->released();
  });
}

void GearLever::pressed() {
  held_ = true;
  dragged_ = false;
}

void GearLever::released() {
  // A release without a press before it is ignored.
  if (!held_) return;
  held_ = false;
  pf::Scrollbar* s = lever();
  if (!s) return;
  // A tap flips; a drag rests at the end it was let go nearer to.
  float to = dragged_ ? std::round(s->value) : 1 - end_;
  // From rest at 0 a tap goes to 1, while a drag let go at 0.3 returns to 0.
  end_ = to;
  s->setValue(to);
}

void GearLever::onLateFrame() {
  pf::Scrollbar* s = lever();
  if (!s || held_) return;
  GameManager* gm = GameManager::Instance();
  pf::VehicleController* v = gm ? gm->drivenVehicle() : nullptr;
  // Any gear but reverse shows as 0; with no vehicle the lever settles at its nearer end.
  float gear = v ? (v->gear() == pf::Gear::Reverse ? 1.0f : 0.0f) : std::round(s->value);
  end_ = gear;
  if (s->value != gear) {
    s->value = gear;  // shown, not sent: the vehicle is in that gear already
    s->syncVisuals();
  }
}

void GearLever::describe(pf::ClassBuilder<GearLever>&) {}
PF_REGISTER(GearLever)
