// The player's wallet: four balances kept in the preferences store (Cash, Gold, Points, Star) and
// two counters that live only as long as the scene. Every change to a balance is stored at once.
#pragma once

#include "platform/engine/engine.h"

class EconomyManager : public pf::Behaviour {
 public:
  int Earning = 0;  // Cash, stored under "Cash"
  int Gold = 0;
  int Points = 0;
  int Star = 0;
  int TempEarning = 0;
  int TempPoints = 0;

  // The scene's wallet. One made on demand loads the stored balances before it is handed out.
  static EconomyManager* Instance();

  void AddEarning(int value);
  void SubtractEarning(int value);
  void AddGold(int value);
  void SubtractGold(int value);
  void AddPoints(int value);
  void SubtractPoints(int value);
  void AddStar(int value);
  void SubtractStar(int value);
  void AddTempEarning(int value);
  void SubtractTempEarning(int value);
  void AddTempPoints(int value);
  void SubtractTempPoints(int value);
  // Reads the stored balances again (after a replay, whose changes were never stored).
  void reloadBalances() { loadBalances(); }

  void onCreate() override;
  void onStart() override;
  void onDestroy() override;
  static void describe(pf::ClassBuilder<EconomyManager>& c);

 private:
  static inline pf::Ref<EconomyManager> instance;
  bool loaded_ = false;
  // Reads the four balances once, before the first operation or hook that needs them, so nothing
  // ever stores a balance worked out from an unread 0.
  void ensureLoaded();
  void loadBalances();
};
