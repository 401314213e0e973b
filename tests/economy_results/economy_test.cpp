// The wallet: balances stored at once, refusals that change nothing, Gold bought with Cash, and
// what a fresh run of the game reads back.
#include <climits>
#include <map>
#include <vector>

#include "game/economy/EconomyManager.h"
#include "game/economy/StoreManager.h"
#include "fixture.h"
#include "platform/store/prefs.h"
#include "game/ui/Dialogue.h"

using pf::Prefs;
using results_test::Game;

namespace {

enum class Op {
  AddEarning,
  SubtractEarning,
  AddGold,
  SubtractGold,
  AddPoints,
  SubtractPoints,
  AddStar,
  SubtractStar,
  AddTempPoints,
  SubtractTempPoints,
  BuyGold
};

struct Step {
  Op op;
  int value;
};

struct Balances {
  int cash, gold, points, star;
  bool operator==(const Balances&) const = default;
};

struct Row {
  const char* name;
  std::map<std::string, int> stored;  // preferences before the scene starts
  std::vector<Step> steps;
  Balances after;                // read back by the next run of the game
  bool refusedDialogue = false;  // the store's insufficient-Cash dialogue opened
  int tempPoints = 0;            // in this scene only
};

const std::vector<Row> kRows = {
    {"fresh install reads zeros", {}, {}, {0, 0, 0, 0}},
    {"earning adds up", {{"Cash", 10}}, {{Op::AddEarning, 50}, {Op::AddEarning, 5}}, {65, 0, 0, 0}},
    {"spending exactly all leaves 0", {{"Cash", 30}}, {{Op::SubtractEarning, 30}}, {0, 0, 0, 0}},
    {"spending one more than held is refused",
     {{"Cash", 29}},
     {{Op::SubtractEarning, 30}},
     {29, 0, 0, 0}},
    {"gold, points and stars",
     {{"Gold", 4}, {"Points", 2}},
     {{Op::SubtractGold, 5},
      {Op::SubtractGold, 4},
      {Op::AddGold, 7},
      {Op::AddPoints, 3},
      {Op::SubtractPoints, 5},
      {Op::AddStar, 2},
      {Op::SubtractStar, 3},
      {Op::SubtractStar, 1}},
     {0, 7, 0, 1}},
    {"100 Cash buy 1 Gold with exactly 100",
     {{"Cash", 100}, {"Gold", 3}},
     {{Op::BuyGold, 100}},
     {0, 4, 0, 0}},
    {"99 Cash are spent for no Gold", {{"Cash", 99}}, {{Op::BuyGold, 99}}, {0, 0, 0, 0}},
    {"the part below a hundred is spent too", {{"Cash", 300}}, {{Op::BuyGold, 250}}, {50, 2, 0, 0}},
    {"too little Cash opens the dialogue, spends nothing",
     {{"Cash", 400}, {"Gold", 1}},
     {{Op::BuyGold, 500}},
     {400, 1, 0, 0},
     true},
    {"a sum past the top sticks there",
     {{"Cash", INT32_MAX - 5}, {"Gold", INT32_MAX}},
     {{Op::AddEarning, 10}, {Op::AddGold, INT32_MAX}},
     {INT32_MAX, INT32_MAX, 0, 0}},
    // The add takes any sign (the in-play balance goes to -2 and is stored so), but a stored
    // balance below zero reads as 0 at the next start, with a log line.
    {"a negative add lowers the balance", {{"Cash", 3}}, {{Op::AddEarning, -5}}, {0, 0, 0, 0}},
    {"a negative subtract raises it", {{"Star", 1}}, {{Op::SubtractStar, -4}}, {0, 0, 0, 5}},
    {"temporary points are not stored",
     {},
     {{Op::AddTempPoints, 5}, {Op::SubtractTempPoints, 6}, {Op::SubtractTempPoints, 2}},
     {0, 0, 0, 0},
     false,
     3},
};

void apply(EconomyManager& e, StoreManager& store, const Step& s) {
  switch (s.op) {
    case Op::AddEarning:
      e.AddEarning(s.value);
      break;
    case Op::SubtractEarning:
      e.SubtractEarning(s.value);
      break;
    case Op::AddGold:
      e.AddGold(s.value);
      break;
    case Op::SubtractGold:
      e.SubtractGold(s.value);
      break;
    case Op::AddPoints:
      e.AddPoints(s.value);
      break;
    case Op::SubtractPoints:
      e.SubtractPoints(s.value);
      break;
    case Op::AddStar:
      e.AddStar(s.value);
      break;
    case Op::SubtractStar:
      e.SubtractStar(s.value);
      break;
    case Op::AddTempPoints:
      e.AddTempPoints(s.value);
      break;
    case Op::SubtractTempPoints:
      e.SubtractTempPoints(s.value);
      break;
    case Op::BuyGold:
      store.BuyGold(s.value);
      break;
  }
}

Balances inMemory(const EconomyManager& e) { return {e.Earning, e.Gold, e.Points, e.Star}; }
Balances stored() {
  return {Prefs::getInt("Cash", 0), Prefs::getInt("Gold", 0), Prefs::getInt("Points", 0),
          Prefs::getInt("Star", 0)};
}

}  // namespace

struct WalletTest : Game {};

TEST_F(WalletTest, WalletSequencesSurviveARestart) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    Prefs::deleteAll();
    for (auto& [k, v] : row.stored) Prefs::setInt(k, v);

    // The store screen: a wallet, the store and its (closed) insufficient-Cash dialogue.
    auto* wallet = obj("Wallet")->addBehaviour<EconomyManager>();
    auto* store = obj("Store")->addBehaviour<StoreManager>();
    pf::SceneObject* refusal = obj("Too Little Cash");
    refusal->addBehaviour<Dialogue>();
    refusal->setActive(false);
    store->InsufficientCashDialogue = refusal;
    frames(1);

    for (const Step& s : row.steps) {
      apply(*wallet, *store, s);
      EXPECT_EQ(inMemory(*wallet), stored()) << "balance and store differ after an operation";
    }
    EXPECT_EQ(refusal->activeSelf(), row.refusedDialogue);
    EXPECT_EQ(wallet->TempPoints, row.tempPoints);

    boot();
    auto* next = obj("Wallet")->addBehaviour<EconomyManager>();
    next->AddTempPoints(2);  // left from before its start: the start hook clears the counters
    frames(1);
    EXPECT_EQ(inMemory(*next), row.after);
    EXPECT_EQ(next->TempPoints, 0);
    EXPECT_EQ(next->TempEarning, 0);
    boot();
  }
}

// A wallet asked for before its start hook has run must spend from the stored balance, not from 0.
TEST_F(WalletTest, WalletThatHasNotStartedStillCountsFromTheStoredBalance) {
  Prefs::setInt("Cash", 500);
  Prefs::setInt("Gold", 8);

  // None in the scene: one is made on demand, under the fixed name.
  EconomyManager* made = EconomyManager::Instance();
  EXPECT_EQ(made->object().name(), "economyManager");
  made->AddEarning(10);
  EXPECT_EQ(Prefs::getInt("Cash", 0), 510);

  // One in the scene data, under an object that is not active yet (no hooks have run).
  boot();
  pf::SceneObject* holder = obj("Holder", nullptr, false);
  auto* authored = holder->addBehaviour<EconomyManager>();
  authored->SubtractGold(3);
  EXPECT_EQ(Prefs::getInt("Gold", 0), 5);
  EXPECT_EQ(Prefs::getInt("Cash", 0), 510);
}

TEST_F(WalletTest, TheScenesWalletIsTheOneThatStartedLast) {
  auto* first = obj("First")->addBehaviour<EconomyManager>();
  frames(1);
  EXPECT_EQ(EconomyManager::Instance(), first);
  auto* second = obj("Second")->addBehaviour<EconomyManager>();
  frames(1);
  EXPECT_EQ(EconomyManager::Instance(), second);
  // Once its object is gone the accessor looks again rather than handing out a dead wallet.
  engine->destroy(&second->object());
  frames(1);
  EXPECT_EQ(EconomyManager::Instance(), first);
}
