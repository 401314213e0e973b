/*
 * Passes MeshOrder to the mesh renderer on the same object; without a renderer, apply does
 * nothing.
 */
#include "game/vehicles/MeshSortingOrder.h"

#include "platform/engine/registry_fields.h"
#include "platform/render/components.h"

void MeshSortingOrder::apply() {
  if (auto* r = get<pf::MeshRenderer>()) r->SetSortingOrder(MeshOrder);
}

void MeshSortingOrder::describe(pf::ClassBuilder<MeshSortingOrder>& c) {
  c.field("MeshOrder", &MeshSortingOrder::MeshOrder);
}
PF_REGISTER(MeshSortingOrder)
