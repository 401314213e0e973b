#include "game/vehicles/Forklifter.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/registry_fields.h"
#include "platform/physics/physics_components.h"
#include "platform/render/components.h"
#include "platform/ui/controls.h"

void Forklifter::onStart() { callLater("SetColliders", 3); }

void Forklifter::ShowControls() {
  if (forklifterControls) forklifterControls->setActive(true);
}
void Forklifter::HideControls() {
  if (forklifterControls) forklifterControls->setActive(false);
}

// Each plate's box is the size its renderer draws it at; a child with no renderer gets a unit box.
void Forklifter::SetColliders() {
  if (!lifter) return;
  for (size_t i = 0; i < lifter->childCount(); ++i) {
    pf::SceneObject* plate = lifter->child(i);
    if (!plate) continue;
    auto* box = plate->addBehaviour<pf::BoxCollider>();
    if (auto* r = plate->get<pf::MeshRenderer>()) {
      pf::Vec3 s = r->size;
      box->size = {s.x > 0 ? s.x : 1, s.y > 0 ? s.y : 1, s.z > 0 ? s.z : 1};
    }
    box->refresh();
  }
}

// Both bounds are tested before the move, so the forks may end one step past a bound; with both
// directions asked for in one frame the two moves cancel.
void Forklifter::onFrame() {
  if (!lifter) return;
  float lever = lifterSlider ? lifterSlider->value : 0;
  float step = speed * pf::Engine::current().frameTime();
  pf::Transform& t = lifter->transform();
  if ((lever < -0.5f || up) && t.localPosition().y < 1) t.translate({0, step, 0});
  if ((lever > 0.5f || down) && t.localPosition().y > -0.65f) t.translate({0, -step, 0});
}

void Forklifter::describe(pf::ClassBuilder<Forklifter>& c) {
  c.field("forklifterControls", &Forklifter::forklifterControls);
  c.field("lifterSlider", &Forklifter::lifterSlider);
  c.field("lifter", &Forklifter::lifter);
  c.field("up", &Forklifter::up);
  c.field("down", &Forklifter::down);
  c.op("ShowControls", &Forklifter::ShowControls);
  c.op("HideControls", &Forklifter::HideControls);
  c.op("lifterMoveUp", &Forklifter::lifterMoveUp);
  c.op("lifterMoveDown", &Forklifter::lifterMoveDown);
  c.op("SetColliders", &Forklifter::SetColliders);
}
PF_REGISTER(Forklifter)
