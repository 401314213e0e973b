/*
 * Scores a finished level and keeps each level's records under keys built from its number.
 * recordCompletion() compares a run with bestStars() and bestTimeMs(), which clamp what they read,
 * and writes only an improvement.
 */
#include "game/economy/LevelProgress.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/store/prefs.h"

using pf::Prefs;

namespace progress {

namespace {
std::string starsKey(int levelNo) { return "Stars" + std::to_string(levelNo); }
std::string timeKey(int levelNo) { return "BestTime" + std::to_string(levelNo); }
}  // namespace

int starsEarned(float timeLeft, float timeLimit, int healthLeft, int healthTotal) {
  // The negated test also catches a NaN limit, which timeLimit <= 0 would let through.
  if (!(timeLimit > 0) || healthTotal <= 0) return 1;
  bool quick = timeLeft * 2 >= timeLimit;
  bool unhurt = healthLeft >= healthTotal;
  // With 30 of 60 seconds left and health 2 of 3 this is 1 + 1 + 0 = 2; with full health it is 3.
  return 1 + (quick || unhurt ? 1 : 0) + (quick && unhurt ? 1 : 0);
}

int bestStars(int levelNo) { return std::clamp(Prefs::getInt(starsKey(levelNo), 0), 0, 3); }

int bestTimeMs(int levelNo) { return std::max(Prefs::getInt(timeKey(levelNo), 0), 0); }

Recorded recordCompletion(int levelNo, int stars, int timeUsedMs) {
  Recorded r;
  r.stars = std::clamp(stars, 0, 3);
  if (levelNo < 1) return r;
  timeUsedMs = std::max(timeUsedMs, 0);
  if (r.stars > bestStars(levelNo)) {
    Prefs::setInt(starsKey(levelNo), r.stars);
    r.starsRaised = true;
  }
  int best = bestTimeMs(levelNo);
  if (best == 0 || timeUsedMs < best) {
    // A run of no time at all is stored as 1 ms, since 0 means "none".
    Prefs::setInt(timeKey(levelNo), std::max(timeUsedMs, 1));
    r.newBest = true;
  }
  return r;
}

const char* formatTime(int ms, char (&out)[16]) {
  ms = std::max(ms, 0);
  int tenths = ms / 100;
  // 65399 ms is 653 tenths: 1 minute, 65 % 60 = 5 seconds and 3 tenths, so "1:05.3".
  std::snprintf(out, sizeof out, "%d:%02d.%d", tenths / 600, tenths / 10 % 60, tenths % 10);
  return out;
}

}  // namespace progress
