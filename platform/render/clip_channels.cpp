// Clip tracks on drawn objects: a colour or alpha changes the mesh renderer's own look.
#include "platform/engine/clip_player.h"
#include "platform/render/components.h"

namespace pf {
namespace {

bool getMeshColor(SceneObject& o, Color& c) {
  auto* r = o.get<MeshRenderer>();
  if (!r) return false;
  c = r->look().color;
  return true;
}

bool setMeshColor(SceneObject& o, Color c) {
  auto* r = o.get<MeshRenderer>();
  if (!r) return false;
  r->SetColor(c);
  return true;
}

[[maybe_unused]] const bool renderChannelsRegistered = [] {
  ClipChannels::addColor(&getMeshColor, &setMeshColor);
  return true;
}();

}  // namespace
}  // namespace pf
