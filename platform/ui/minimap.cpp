/*
 * Registers the map behaviour and exposes its target and range as named fields.
 */
#include "platform/ui/minimap.h"

#include "platform/engine/registry_fields.h"

namespace pf {
void MiniMap::describe(ClassBuilder<MiniMap>& c) {
  c.field("target", &MiniMap::target);
  c.field("range", &MiniMap::range);
}
PF_REGISTER(MiniMap)
}  // namespace pf
