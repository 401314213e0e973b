// Gives the renderer on its object a fixed sorting order, at creation and at every enable.
#pragma once

#include "platform/engine/object.h"

class MeshSortingOrder : public pf::Behaviour {
 public:
  int MeshOrder = 1000;
  void onCreate() override { apply(); }
  void onEnable() override { apply(); }
  static void describe(pf::ClassBuilder<MeshSortingOrder>& c);

 private:
  void apply();
};
