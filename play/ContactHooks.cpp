#include "play/ContactHooks.h"

#if __has_include("platform/physics/collider.h")
#include "platform/physics/collider.h"
pf::SceneObject* contactObject(pf::Collider& other) { return other.objectPtr(); }
#else
// Built without the collider component: no trigger contact can arrive, so nothing to read.
pf::SceneObject* contactObject(pf::Collider&) { return nullptr; }
#endif
