// The previous/next arrows of a browser (garage vehicles, level pages), set for the item shown.
#pragma once

#include "platform/engine/object.h"

// Three tests in turn, as the garage and the level pages both want them: between the ends both
// arrows show; at the first item only the next one; at the last only the previous one. With a
// single item the last test wins, so the previous arrow stays.
inline void setLeftRightArrows(const pf::Ref<pf::SceneObject>& left,
                               const pf::Ref<pf::SceneObject>& right, int number, int min,
                               int max) {
  auto show = [](const pf::Ref<pf::SceneObject>& o, bool on) {
    if (o) o->setActive(on);
  };
  if (number != min && number != max) {
    show(right, true);
    show(left, true);
  }
  if (number == min) {
    show(left, false);
    show(right, true);
  }
  if (number == max) {
    show(right, false);
    show(left, true);
  }
}
