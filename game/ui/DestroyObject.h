// Destroys its own object when an object tagged exactly `tagName` (letter case counts) enters its
// trigger volume. An unset tagName matches nothing.
#pragma once

#include <string>

#include "platform/engine/object.h"

class DestroyObject : public pf::Behaviour {
 public:
  std::string tagName;

  void onTriggerEnter(pf::Collider& other) override;
  static void describe(pf::ClassBuilder<DestroyObject>& c);
};
