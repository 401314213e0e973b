// The store screen: buys Gold with Cash at 100 Cash a Gold.
#pragma once

#include "platform/engine/object.h"

class StoreManager : public pf::Behaviour {
 public:
  pf::Ref<pf::SceneObject> InsufficientCashDialogue;  // carries a Dialogue

  // Each buy button passes its own amount. Too little Cash opens the dialogue and spends nothing;
  // otherwise the whole amount is spent, and the part below a whole hundred buys nothing.
  void BuyGold(int Cash);
  static void describe(pf::ClassBuilder<StoreManager>& c);
};
