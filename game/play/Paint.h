// Recolours what draws an object: every behaviour of the object and its children that offers a
// "SetColor" operation taking a colour (the mesh renderers) gets the colour.
#pragma once

#include "platform/engine/object.h"

void paintRenderers(pf::SceneObject& object, pf::Color color);
