/*
 * Offers rides to a car in the trigger zone and plays the one chosen. Entering wires the buttons
 * through offer(), a tap runs LiftUp() or LiftDown(), and leaving takes the buttons back through
 * withdraw(). liftPosition ties these together: the trigger handlers choose buttons by it and the
 * rides change it.
 */
#include "game/vehicles/VerticalLift.h"

#include "platform/engine/registry_fields.h"
#include "platform/ui/controls.h"
#include "game/vehicles/MechanismClip.h"
#include "game/vehicles/SwitchZone.h"

void VerticalLift::offer(pf::Button* b, void (VerticalLift::*op)(), const char* tag) {
  if (!b) return;
  b->object().setActive(true);
  b->onClick.addListener(
      [self = pf::Ref<VerticalLift>(this), op] {
        if (self) (self.get()->*op)();
      },
      this, tag);
}

void VerticalLift::withdraw(pf::Button* b) {
  if (!b) return;
  b->object().setActive(false);
  // Hiding alone is not enough: offer() adds a listener each time, so one left here would run the
  // ride again on a later tap.
  b->onClick.removeAllListeners();
}

void VerticalLift::onTriggerEnter(pf::Collider& other) {
  if (!zoneTagged(other, "Car")) return;
  if (liftPosition != LiftPosition::Up) offer(liftUpButton.get(), &VerticalLift::LiftUp, "LiftUp");
  if (liftPosition != LiftPosition::Down)
    offer(liftDownButton.get(), &VerticalLift::LiftDown, "LiftDown");
}

void VerticalLift::onTriggerExit(pf::Collider& other) {
  if (!zoneTagged(other, "Car")) return;
  if (liftPosition != LiftPosition::Up) withdraw(liftUpButton.get());
  if (liftPosition != LiftPosition::Down) withdraw(liftDownButton.get());
}

void VerticalLift::LiftUp() {
  withdraw(liftUpButton.get());
  playClip(liftAnimation.get(), upAnimationClip);
  // Set as the clip starts, not when it ends, so a car leaving mid-ride is judged by the
  // destination: after a ride up, onTriggerExit() withdraws only the down button.
  liftPosition = LiftPosition::Up;
}

void VerticalLift::LiftDown() {
  withdraw(liftDownButton.get());
  playClip(liftAnimation.get(), downAnimationClip);
  liftPosition = LiftPosition::Down;
}

void VerticalLift::describe(pf::ClassBuilder<VerticalLift>& c) {
  c.field("liftPosition", &VerticalLift::liftPosition);
  c.field("liftUpButton", &VerticalLift::liftUpButton);
  c.field("liftDownButton", &VerticalLift::liftDownButton);
  c.field("liftAnimation", &VerticalLift::liftAnimation);
  c.field("upAnimationClip", &VerticalLift::upAnimationClip);
  c.field("downAnimationClip", &VerticalLift::downAnimationClip);
  c.op("LiftUp", &VerticalLift::LiftUp);
  c.op("LiftDown", &VerticalLift::LiftDown);
}
PF_REGISTER(VerticalLift)
