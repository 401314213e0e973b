// Clip tracks on UI objects: a position moves the rect's anchored position, a colour or alpha
// tints every image and label on the object.
#include "platform/engine/clip_player.h"
#include "platform/ui/controls.h"

namespace pf {
namespace {

bool setRectPosition(SceneObject& o, Vec3 p) {
  auto* rt = o.get<RectTransform>();
  if (!rt) return false;
  rt->anchoredPosition = {p.x, p.y};
  return true;
}

bool getGraphicColor(SceneObject& o, Color& c) {
  auto* g = o.get<Graphic>();
  if (!g) return false;
  c = g->color;
  return true;
}

bool setGraphicColor(SceneObject& o, Color c) {
  bool any = false;
  for (auto& b : o.behaviours())
    if (auto* g = dynamic_cast<Graphic*>(b.get()); g && !b->removed()) {
      g->color = c;
      any = true;
    }
  return any;
}

[[maybe_unused]] const bool uiChannelsRegistered = [] {
  ClipChannels::addPosition(&setRectPosition);
  ClipChannels::addColor(&getGraphicColor, &setGraphicColor);
  return true;
}();

}  // namespace
}  // namespace pf
