/*
 * Swaps the hurdle between two colours through a repeating call, with one flag latching the first
 * contact and another remembering which colour shows.
 */
#include "game/play/Hurdle.h"

#include "platform/engine/registry_fields.h"
#include "game/play/Paint.h"

void Hurdle::onCreate() { material_ = whiteMaterial; }

void Hurdle::onCollision(pf::SceneObject&) {
  // Without this exit, every further contact would request another repeating call.
  if (blink) return;
  callRepeating("Blink", 0, 0.7f);
  blink = true;
}

void Hurdle::Blink() {
  if (switchMat) {
    setMaterial(whiteMaterial);
    switchMat = false;
  } else {
    setMaterial(redMaterial);
    switchMat = true;
  }
}

void Hurdle::setMaterial(const pf::Color& m) {
  material_ = m;
  paintRenderers(object(), m);  // this hurdle's renderers only
}

void Hurdle::describe(pf::ClassBuilder<Hurdle>& c) {
  c.field("redMaterial", &Hurdle::redMaterial);
  c.field("whiteMaterial", &Hurdle::whiteMaterial);
  c.op("Blink", &Hurdle::Blink);
}
PF_REGISTER(Hurdle)
