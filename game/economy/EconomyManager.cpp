/*
 * Keeps the stored balances in memory and writes each accepted change through to the preferences
 * under its key. The public operations go through two helpers, add() and subtract(); a null key
 * marks the scene counters, which skip both the store and the loading. The helpers store the whole
 * new balance and not the difference, so a balance operation must call ensureLoaded() first or it
 * would overwrite the stored figure.
 */
#include "game/economy/EconomyManager.h"

#include <climits>
#include <cstdint>

#include "game/ui/start_order.h"
#include "platform/engine/registry_fields.h"
#include "platform/misc/math.h"
#include "platform/store/prefs.h"

using pf::Prefs;

namespace {

// saturatingAdd stops at the int limits instead of wrapping: 2147483647 plus 1 stays 2147483647.
void add(int& balance, int value, const char* key) {
  balance = pf::saturatingAdd(balance, value);
  if (key) Prefs::setInt(key, balance);
}

// A result below zero is refused without a word; exactly zero is fine.
void subtract(int& balance, int value, const char* key) {
  // Worked out in 64 bits so that it cannot overflow. 5 - 8 gives -3 and leaves the balance as it
  // was, and 5 - 5 stores 0. Taking away a negative value can pass the int range, which
  // saturateToInt then caps.
  int64_t next = int64_t(balance) - value;
  if (next < 0) return;
  balance = pf::saturateToInt(next);
  if (key) Prefs::setInt(key, balance);
}

}  // namespace

EconomyManager* EconomyManager::Instance() {
  EconomyManager* e = pf::sceneInstance(instance, "economyManager");
  // The wallet may be asked for before its own hooks have run, so the balances are loaded here
  // too.
  e->ensureLoaded();
  return e;
}

void EconomyManager::loadBalances() {
  // A balance below zero (a hand-edited or foreign store) reads as 0, with one log line.
  Earning = Prefs::getIntIn("Cash", 0, 0, INT32_MAX);
  Gold = Prefs::getIntIn("Gold", 0, 0, INT32_MAX);
  Points = Prefs::getIntIn("Points", 0, 0, INT32_MAX);
  Star = Prefs::getIntIn("Star", 0, 0, INT32_MAX);
  loaded_ = true;
}

void EconomyManager::ensureLoaded() {
  if (!loaded_) loadBalances();
}

void EconomyManager::onCreate() { ensureLoaded(); }

void EconomyManager::onStart() {
  instance = this;  // the wallet that started last serves the scene
  // Reads the store again even if the balances were already loaded, so that they match it when the
  // wallet starts.
  loadBalances();
  TempEarning = 0;
  TempPoints = 0;
}

void EconomyManager::onDestroy() {
  // A wallet started later may have taken over instance, so only the current holder clears it.
  if (instance.get() == this) instance.reset();
}

void EconomyManager::AddEarning(int value) {
  ensureLoaded();
  add(Earning, value, "Cash");
}
void EconomyManager::SubtractEarning(int value) {
  ensureLoaded();
  subtract(Earning, value, "Cash");
}
void EconomyManager::AddGold(int value) {
  ensureLoaded();
  add(Gold, value, "Gold");
}
void EconomyManager::SubtractGold(int value) {
  ensureLoaded();
  subtract(Gold, value, "Gold");
}
void EconomyManager::AddPoints(int value) {
  ensureLoaded();
  add(Points, value, "Points");
}
void EconomyManager::SubtractPoints(int value) {
  ensureLoaded();
  subtract(Points, value, "Points");
}
void EconomyManager::AddStar(int value) {
  ensureLoaded();
  add(Star, value, "Star");
}
void EconomyManager::SubtractStar(int value) {
  ensureLoaded();
  subtract(Star, value, "Star");
}
void EconomyManager::AddTempEarning(int value) { add(TempEarning, value, nullptr); }
void EconomyManager::SubtractTempEarning(int value) { subtract(TempEarning, value, nullptr); }
void EconomyManager::AddTempPoints(int value) { add(TempPoints, value, nullptr); }
void EconomyManager::SubtractTempPoints(int value) { subtract(TempPoints, value, nullptr); }

void EconomyManager::describe(pf::ClassBuilder<EconomyManager>& c) {
  c.startPriority(pc::StartOrder::Wallet);
  c.op("AddEarning", &EconomyManager::AddEarning);
  c.op("SubtractEarning", &EconomyManager::SubtractEarning);
  c.op("AddGold", &EconomyManager::AddGold);
  c.op("SubtractGold", &EconomyManager::SubtractGold);
  c.op("AddPoints", &EconomyManager::AddPoints);
  c.op("SubtractPoints", &EconomyManager::SubtractPoints);
  c.op("AddStar", &EconomyManager::AddStar);
  c.op("SubtractStar", &EconomyManager::SubtractStar);
  c.op("AddTempEarning", &EconomyManager::AddTempEarning);
  c.op("SubtractTempEarning", &EconomyManager::SubtractTempEarning);
  c.op("AddTempPoints", &EconomyManager::AddTempPoints);
  c.op("SubtractTempPoints", &EconomyManager::SubtractTempPoints);
}
PF_REGISTER(EconomyManager)
