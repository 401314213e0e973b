/*
 * Decides at scene start, from two stored numbers, whether to prompt the player. The other methods
 * either show or hide the panel or hand a link to the engine. RateUS is the one place here that
 * writes "RateUs", and that flag is what ends the prompting.
 */
#include "game/settings/RateUsDialogue.h"

#include "platform/engine/engine.h"
#include "platform/engine/registry_fields.h"
#include "platform/store/prefs.h"

using pf::Prefs;

void RateUsDialogue::onStart() {
  // Level 3 stays quiet and level 4 prompts. A missing "Level" reads as 0, so a new player is not
  // asked.
  if (Prefs::getInt("Level", 0) > 3 && Prefs::getInt("RateUs", 0) == 0) ShowRateUsDialogue();
}

void RateUsDialogue::ShowRateUsDialogue() {
  if (dialogue) dialogue->setActive(true);
}

void RateUsDialogue::HideRateUsDialogue() {
  if (dialogue) dialogue->setActive(false);
}

// Leaves the panel open: the player closes it with "not now".
void RateUsDialogue::RateUS() {
  pf::Engine::current().openLink("market://details?id=" + packageId);
  Prefs::setInt("RateUs", 1);
}

// Stores nothing, so onStart prompts again at the next start.
void RateUsDialogue::NotNow() { HideRateUsDialogue(); }

void RateUsDialogue::ShowPrivacyPolicy() { pf::Engine::current().openLink(privacyPolicyLink); }

void RateUsDialogue::ShowMoreGames() { pf::Engine::current().openLink(moreGamesLink); }

void RateUsDialogue::describe(pf::ClassBuilder<RateUsDialogue>& c) {
  c.field("dialogue", &RateUsDialogue::dialogue);
  c.field("packageId", &RateUsDialogue::packageId);
  c.field("privacyPolicyLink", &RateUsDialogue::privacyPolicyLink);
  c.field("moreGamesLink", &RateUsDialogue::moreGamesLink);
  c.op("ShowRateUsDialogue", &RateUsDialogue::ShowRateUsDialogue);
  c.op("HideRateUsDialogue", &RateUsDialogue::HideRateUsDialogue);
  c.op("RateUS", &RateUsDialogue::RateUS);
  c.op("NotNow", &RateUsDialogue::NotNow);
  c.op("ShowPrivacyPolicy", &RateUsDialogue::ShowPrivacyPolicy);
  c.op("ShowMoreGames", &RateUsDialogue::ShowMoreGames);
}
PF_REGISTER(RateUsDialogue)
