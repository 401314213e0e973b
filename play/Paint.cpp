/*
 * Recolours a whole object tree: each live behaviour with a colour-taking "SetColor" operation is
 * called, then the children follow.
 */
#include "play/Paint.h"

#include "platform/engine/registry.h"

void paintRenderers(pf::SceneObject& o, pf::Color c) {
  for (auto& b : o.behaviours())
    if (!b->removed())
      if (const pf::OpInfo* op = b->classInfo().op("SetColor");
          op && op->argKind == pf::Arg::Kind::Color)
        op->call(*b, pf::Arg::ofColor(c));
  for (auto& child : o.children()) paintRenderers(*child, c);
}
