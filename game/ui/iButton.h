// A two-state image: its own Image shows OnImage or OffImage. The settings dialogue drives it from
// code; it shows nothing by itself at start.
#pragma once

#include <string>

#include "platform/engine/object.h"

class iButton : public pf::Behaviour {
 public:
  std::string OnImage;  // sprite names
  std::string OffImage;
  std::string state;  // "On" or "Off" after the first change, empty before

  void SetOnState();
  void SetOffState();
  static void describe(pf::ClassBuilder<iButton>& c);
};
