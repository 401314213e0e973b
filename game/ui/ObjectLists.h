// Shows or hides every object of a list, in list order; the toggles and cyclers share it.
#pragma once

#include <vector>

#include "platform/engine/object.h"

using ObjectList = std::vector<pf::Ref<pf::SceneObject>>;

inline void setAllActive(const ObjectList& list, bool on) {
  for (auto& o : list)
    if (o) o->setActive(on);
}
