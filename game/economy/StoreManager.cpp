/*
 * Trades Cash for Gold through the shared EconomyManager, or shows the refusal dialogue when the
 * balance is too small.
 */
#include "game/economy/StoreManager.h"

#include "game/economy/EconomyManager.h"
#include "platform/engine/registry_fields.h"
#include "game/ui/Dialogue.h"

void StoreManager::BuyGold(int Cash) {
  EconomyManager* wallet = EconomyManager::Instance();
  if (wallet->Earning < Cash) {
    if (InsufficientCashDialogue)
      if (auto* d = InsufficientCashDialogue->get<Dialogue>()) d->ShowDialogue();
    return;
  }
  wallet->SubtractEarning(Cash);
  // Integer division drops the remainder: BuyGold(250) takes 250 Cash and adds 2 Gold.
  wallet->AddGold(Cash / 100);
}

void StoreManager::describe(pf::ClassBuilder<StoreManager>& c) {
  c.field("InsufficientCashDialogue", &StoreManager::InsufficientCashDialogue);
  c.op("BuyGold", &StoreManager::BuyGold);
}
PF_REGISTER(StoreManager)
