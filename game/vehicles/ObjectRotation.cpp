#include "game/vehicles/ObjectRotation.h"

#include "platform/engine/engine.h"
#include "platform/engine/registry_fields.h"

void ObjectRotation::onFrame() {
  float a = speed * pf::Engine::current().frameTime();
  // One turn per axis, each about the object's own axes as they are after the one before.
  if (x) transform().rotate({a, 0, 0}, true);
  if (y) transform().rotate({0, a, 0}, true);
  if (z) transform().rotate({0, 0, a}, true);
}

void ObjectRotation::describe(pf::ClassBuilder<ObjectRotation>& c) {
  c.field("speed", &ObjectRotation::speed);
  c.field("x", &ObjectRotation::x);
  c.field("y", &ObjectRotation::y);
  c.field("z", &ObjectRotation::z);
}
PF_REGISTER(ObjectRotation)
