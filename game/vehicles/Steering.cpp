#include "game/vehicles/Steering.h"

#include <cmath>

#include "platform/engine/registry_fields.h"

void Steering::onCreate() { steeringWheelTexture = get<pf::Image>(); }

void Steering::onFrame() {
  if (!steeringWheelRect && steeringWheelTexture) SteeringWheelInit();
  SteeringWheelControlling();
  input = GetSteeringWheelInput();
}

void Steering::onDisable() {
  steeringWheelPressed = false;
  input = 0;
}

void Steering::SteeringWheelInit() {
  pf::Image* image = steeringWheelTexture.get();
  wheelObject = &image->object();
  steeringWheelRect = image->get<pf::RectTransform>();
  if (!steeringWheelRect) steeringWheelRect = image->object().addBehaviour<pf::RectTransform>();
  steeringWheelCenter = steeringWheelRect->screenPosition();
  SteeringWheelEventsInit();
}

void Steering::SteeringWheelEventsInit() {
  pf::SceneObject* wheel = wheelObject.get();
  if (!wheel) return;
  eventTrigger = wheel->get<pf::PointerEvents>();
  pf::PointerEvents* events = eventTrigger.get();
  if (!events) return;
  // The wheel turns from the first pixel of motion: the router's usual drag threshold would hide
  // small turns and the dead zone below.
  events->dragThreshold = 0;
  pf::Ref<Steering> self(this);
  events->add(pf::PointerEvents::Kind::Down, [self](pf::PointerData& d) {
    Steering* s = self.get();
    if (!s) return;
    d.consume();
    s->steeringWheelPressed = true;
    s->steeringWheelTouchPos = d.position;
    s->steeringWheelTempAngle = s->directionAngle(d.position);
  });
  events->add(pf::PointerEvents::Kind::Drag, [self](pf::PointerData& d) {
    Steering* s = self.get();
    if (!s) return;
    d.consume();
    s->steeringWheelTouchPos = d.position;
  });
  events->add(pf::PointerEvents::Kind::EndDrag, [self](pf::PointerData&) {
    if (Steering* s = self.get()) s->steeringWheelPressed = false;
  });
}

float Steering::directionAngle(pf::Vec2 p) const {
  // The unsigned angle between the screen's up direction and the finger's offset, in single
  // precision as the wheel has always measured it.
  pf::Vec2 d = p - steeringWheelCenter;
  float n = std::sqrt(1.0f * (d.x * d.x + d.y * d.y));
  if (n < 1e-15f) return 0;
  float c = d.y / n;
  if (c < -1) c = -1;
  if (c > 1) c = 1;
  return std::acos(c) * 57.29578f;
}

void Steering::SteeringWheelControlling() {
  if (pf::SceneObject* w = wheelObject.get(); w && !w->activeSelf()) w->setActive(true);
  if (steeringWheelPressed) {
    steeringWheelNewAngle = directionAngle(steeringWheelTouchPos);
    if ((steeringWheelTouchPos - steeringWheelCenter).length() >
        steeringWheelCenterDeadZoneRadius) {
      float delta = steeringWheelNewAngle - steeringWheelTempAngle;
      // Right of the centre the direction angle grows clockwise, left of it (and on the
      // vertical) counter-clockwise: this sign keeps clockwise motion clockwise on both halves.
      if (steeringWheelTouchPos.x > steeringWheelCenter.x)
        steeringWheelAngle += delta;
      else
        steeringWheelAngle -= delta;
    }
    if (steeringWheelAngle > steeringWheelMaximumsteerAngle)
      steeringWheelAngle = steeringWheelMaximumsteerAngle;
    else if (steeringWheelAngle < -steeringWheelMaximumsteerAngle)
      steeringWheelAngle = -steeringWheelMaximumsteerAngle;
    // Also inside the dead zone, so a finger crossing near the centre does not jump later.
    steeringWheelTempAngle = steeringWheelNewAngle;
    draw();
    return;
  }
  if (steeringWheelAngle == 0) {
    draw();
    return;
  }
  float s = steeringWheelResetPosSpeed;
  if (std::abs(s) > std::abs(steeringWheelAngle)) {
    steeringWheelAngle = 0;  // drawn at 0 by the next frame's step
    return;
  }
  steeringWheelAngle = steeringWheelAngle > 0 ? steeringWheelAngle - s : steeringWheelAngle + s;
  draw();
}

float Steering::GetSteeringWheelInput() const {
  // A wheel authored without any travel has no value to give (and would divide by zero).
  if (steeringWheelMaximumsteerAngle == 0) return 0;
  float v = steeringWheelAngle / steeringWheelMaximumsteerAngle * 100.0f;
  return std::nearbyint(v) / 100.0f;  // to nearest, halves to even
}

void Steering::draw() {
  // The rect's rotation counts counter-clockwise: a positive (clockwise) angle turns it negative.
  if (pf::RectTransform* r = steeringWheelRect.get()) r->rotation = -steeringWheelAngle;
}

void Steering::describe(pf::ClassBuilder<Steering>& c) {
  c.field("steeringWheelMaximumsteerAngle", &Steering::steeringWheelMaximumsteerAngle);
  c.field("steeringWheelResetPosSpeed", &Steering::steeringWheelResetPosSpeed);
  c.field("steeringWheelCenterDeadZoneRadius", &Steering::steeringWheelCenterDeadZoneRadius);
  c.field("steeringWheelAngle", &Steering::steeringWheelAngle);
}
PF_REGISTER(Steering)
