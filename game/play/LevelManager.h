// The per-level record on each level's root object.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/object.h"

class LevelManager : public pf::Behaviour {
 public:
  enum class LevelStatus { Playing = 0, Complete = 1, Fail = 2, TimeUp = 3, Locked = 4 };

  LevelStatus levelStatus = LevelStatus::Playing;
  int levelNo = 0;
  pf::Ref<pf::SceneObject> spawnPoint;
  pf::Ref<pf::SceneObject> levelCameraTarget;
  float levelTotalTime = 0;
  int levelClearEarning = 0;
  int playerCurrentHealth = 0;
  int playerTotalHealth = 0;
  // The way through the level, start to goal (world points): where the HUD's RESET puts a car.
  std::vector<pf::Vec3> route;
  // The level's file could not be loaded: this is its empty stand-in (see the level template).
  bool loadFailed = false;
  std::string loadError;  // the first of its errors, for the run's report

  void onStart() override { playerCurrentHealth = playerTotalHealth; }
  static void describe(pf::ClassBuilder<LevelManager>& c);
};
