#include "game/frontend/PlayerName.h"

#include "platform/engine/registry_fields.h"
#include "platform/store/prefs.h"
#include "platform/ui/controls.h"
#include "game/ui/Dialogue.h"

using pf::Prefs;

namespace {
// The first n characters of UTF-8 text (a character is its lead byte and what follows it).
std::string firstChars(const std::string& s, int n) {
  size_t i = 0;
  for (int count = 0; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && count++ == n) break;
  return s.substr(0, i);
}

// Sets a one-line label, cut short with an ellipsis where it would run out of its box.
void setFitted(pf::Text& label, const std::string& s) {
  label.setText(s);
  auto* rt = label.object().get<pf::RectTransform>();
  if (!rt || rt->anchorMin.x != rt->anchorMax.x || rt->sizeDelta.x <= 0) return;
  float width = rt->sizeDelta.x;
  std::string cut = s;
  while (!cut.empty() && label.preferredSize().x > width) {
    size_t end = cut.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(cut[end]) & 0xC0) == 0x80) --end;
    cut.erase(end);
    while (!cut.empty() && cut.back() == ' ') cut.pop_back();
    label.setText(cut + "\u2026");
  }
}
}  // namespace

std::string PlayerName::shown(const std::string& stored) {
  bool blank = stored.find_first_not_of(" \t") == std::string::npos;
  return blank ? kDefaultName : firstChars(stored, kMaxName);
}

void PlayerName::onStart() {
  // The default name is shown, never stored: storing it here would overwrite the player's name at
  // every start. Once the player answered the entry (even with nothing) it does not ask again.
  bool answered = Prefs::hasKey("PlayerName");
  std::string name = Prefs::getString("PlayerName", "");
  if (nameInputField) nameInputField->setText(name);
  Dialogue* d = PlayerNameDialogue ? PlayerNameDialogue->get<Dialogue>() : nullptr;
  if (!answered) {
    if (d) d->ShowDialogue();
  } else if (d) {
    d->HideDialogue();
  }
  if (playerNameText) setFitted(*playerNameText, shown(name));
}

// Stored as typed up to kMaxName characters, an empty name too (the label then shows the default).
// The panel's buttons close it.
void PlayerName::EnterName() {
  std::string text = firstChars(nameInputField ? nameInputField->getText() : std::string(), kMaxName);
  Prefs::setString("PlayerName", text);
  if (playerNameText) setFitted(*playerNameText, shown(text));
}

void PlayerName::describe(pf::ClassBuilder<PlayerName>& c) {
  c.field("playerNameText", &PlayerName::playerNameText);
  c.field("PlayerNameDialogue", &PlayerName::PlayerNameDialogue);
  c.field("nameInputField", &PlayerName::nameInputField);
  c.op("EnterName", &PlayerName::EnterName);
}
PF_REGISTER(PlayerName)
