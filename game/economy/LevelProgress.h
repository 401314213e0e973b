// What the player has achieved on each level, kept in the preferences store:
//   "Stars<N>"     the most stars ever earned on level N (1 to 3; absent: never completed)
//   "BestTime<N>"  the least time used to complete level N, in milliseconds (absent: none)
// Both only ever improve: a worse run leaves them as they are.
#pragma once

namespace progress {

// Stars for a completed level: one for finishing, a second for finishing with at least half the
// time left or without losing any health, a third for both. A limit or a full health that is not
// a positive number measures nothing: only the star for finishing. A level that was not completed
// earns none; callers ask only for completed ones.
int starsEarned(float timeLeft, float timeLimit, int healthLeft, int healthTotal);

int bestStars(int levelNo);   // 0 when never completed
int bestTimeMs(int levelNo);  // 0 when never completed

struct Recorded {
  int stars = 0;         // earned this run
  bool newBest = false;  // the time used beats the stored best (or there was none)
  bool starsRaised = false;
};
// Records a completed run of level levelNo (1 or more): raises the stored stars and lowers the
// stored best time where this run does better. Times are clamped to 0 or more.
Recorded recordCompletion(int levelNo, int stars, int timeUsedMs);

// "1:05.3" from milliseconds (tenths truncated).
const char* formatTime(int ms, char (&out)[16]);

}  // namespace progress
