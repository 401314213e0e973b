// What the results panel showed for a finished run: kept with the run so that the same numbers
// can be shown again after its replay, never paid again.
#pragma once

struct RunResults {
  int status = 0;  // LevelManager::LevelStatus
  int time = 0, earning = 0, bonus = 0, total = 0;
  int stars = 0;         // earned by the run (0 unless completed)
  bool newBest = false;  // the run set the level's best time
};
