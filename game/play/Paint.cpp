#include "game/play/Paint.h"

#include "platform/engine/registry.h"
#include "platform/render/components.h"

// A renderer keeps its own opacity: a translucent floor stays translucent in the new colour.
void paintRenderers(pf::SceneObject& o, pf::Color c) {
  for (auto& b : o.behaviours())
    if (!b->removed())
      if (const pf::OpInfo* op = b->classInfo().op("SetColor");
          op && op->argKind == pf::Arg::Kind::Color) {
        pf::Color mine = c;
        if (auto* r = dynamic_cast<pf::MeshRenderer*>(b.get())) mine.a = r->color.a;
        op->call(*b, pf::Arg::ofColor(mine));
      }
  for (auto& child : o.children()) paintRenderers(*child, c);
}
