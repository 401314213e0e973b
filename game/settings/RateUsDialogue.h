// The rate-the-game prompt: from level 4 on it opens at every start of its scene until the player
// chose to rate once. The links are settings.
#pragma once

#include <string>

#include "platform/engine/object.h"

class RateUsDialogue : public pf::Behaviour {
 public:
  pf::Ref<pf::SceneObject> dialogue;  // the panel, shown and hidden plainly
  std::string packageId = "com.parkingchallenge.game";
  std::string privacyPolicyLink = "https://parking-challenge.example/privacy-policy";
  std::string moreGamesLink = "market://search?q=pub:Parking+Challenge";

  void ShowRateUsDialogue();
  void HideRateUsDialogue();
  void RateUS();
  void NotNow();
  void ShowPrivacyPolicy();
  void ShowMoreGames();

  void onStart() override;
  static void describe(pf::ClassBuilder<RateUsDialogue>& c);
};
