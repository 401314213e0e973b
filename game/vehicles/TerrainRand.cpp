/*
 * Registers a behaviour that has no start or frame step: its whole code is the table of its named
 * fields.
 */
#include "game/vehicles/TerrainRand.h"

#include "platform/engine/registry_fields.h"

void TerrainRand::describe(pf::ClassBuilder<TerrainRand>& c) {
  c.field("obj", &TerrainRand::obj);
  c.field("count", &TerrainRand::count);
  c.field("randomRotationX", &TerrainRand::randomRotationX);
  c.field("randomRotationY", &TerrainRand::randomRotationY);
  c.field("randomRotationZ", &TerrainRand::randomRotationZ);
}
PF_REGISTER(TerrainRand)
