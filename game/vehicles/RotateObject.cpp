#include "game/vehicles/RotateObject.h"

#include "platform/engine/engine.h"
#include "platform/engine/registry_fields.h"

void RotateObject::onFrame() {
  float a = speed * pf::Engine::current().frameTime();
  // One turn per axis, each about the object's own axes as they are after the one before.
  if (x) transform().rotate({a, 0, 0}, true);
  if (y) transform().rotate({0, a, 0}, true);
  if (z) transform().rotate({0, 0, a}, true);
}

void RotateObject::describe(pf::ClassBuilder<RotateObject>& c) {
  c.field("speed", &RotateObject::speed);
  c.field("x", &RotateObject::x);
  c.field("y", &RotateObject::y);
  c.field("z", &RotateObject::z);
}
PF_REGISTER(RotateObject)
