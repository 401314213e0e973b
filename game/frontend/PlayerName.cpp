#include "game/frontend/PlayerName.h"

#include "platform/engine/registry_fields.h"
#include "platform/store/prefs.h"
#include "platform/ui/controls.h"
#include "game/ui/Dialogue.h"

using pf::Prefs;

void PlayerName::onStart() {
  // The default name is shown, never stored: storing it here would overwrite the player's name at
  // every start and the entry would never open by itself.
  std::string name = Prefs::getString("PlayerName", "");
  if (nameInputField) nameInputField->setText(name);
  Dialogue* d = PlayerNameDialogue ? PlayerNameDialogue->get<Dialogue>() : nullptr;
  if (name.empty()) {
    if (d) d->ShowDialogue();
    if (playerNameText) playerNameText->setText(kDefaultName);
  } else {
    if (d) d->HideDialogue();
    if (playerNameText) playerNameText->setText(name);
  }
}

// Stored as typed: no trimming, no length check, an empty name too. The panel's buttons close it.
void PlayerName::EnterName() {
  std::string text = nameInputField ? nameInputField->getText() : std::string();
  Prefs::setString("PlayerName", text);
  if (playerNameText) playerNameText->setText(text);
}

void PlayerName::describe(pf::ClassBuilder<PlayerName>& c) {
  c.field("playerNameText", &PlayerName::playerNameText);
  c.field("PlayerNameDialogue", &PlayerName::PlayerNameDialogue);
  c.field("nameInputField", &PlayerName::nameInputField);
  c.op("EnterName", &PlayerName::EnterName);
}
PF_REGISTER(PlayerName)
