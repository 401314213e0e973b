// The checkpoint counter of a level, on the common parent of its checkpoints: counts the active
// checkpoints when the level starts, collects them in any order, and completes the level when the
// last one is collected.
#pragma once

#include <vector>

#include "platform/engine/engine.h"

class CheckPoint;

class CheckPointManager : public pf::Behaviour {
 public:
  std::vector<pf::Ref<CheckPoint>> checkPoints;
  int totalCheckPoints = 0;
  int collectedCheckPoint = 0;

  void Collect(CheckPoint* checkPoint);
  void UpdateUI();

  void onStart() override;
  static void describe(pf::ClassBuilder<CheckPointManager>& c);
};
