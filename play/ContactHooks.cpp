#include "play/ContactHooks.h"

#if __has_include("platform/physics/physics_components.h")
#include "platform/physics/physics_components.h"
pf::SceneObject* contactObject(pf::Collider& other) { return other.objectPtr(); }
#else
// Built without the collider components: no trigger contact can arrive, so nothing to read.
pf::SceneObject* contactObject(pf::Collider&) { return nullptr; }
#endif
