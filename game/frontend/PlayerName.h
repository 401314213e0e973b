// The player's name on the main menu, and the name entry. The entry opens by itself once, while no
// name was ever entered; the label shows the default "Rover" (never stored) while the stored name
// is empty or blank. A name is at most kMaxName characters: longer text is cut there.
#pragma once

#include <string>

#include "platform/engine/object.h"

namespace pf {
class Text;
class InputField;
}  // namespace pf

class PlayerName : public pf::Behaviour {
 public:
  static constexpr const char* kDefaultName = "Rover";
  static constexpr int kMaxName = 20;
  pf::Ref<pf::Text> playerNameText;
  pf::Ref<pf::SceneObject> PlayerNameDialogue;  // carries a Dialogue
  pf::Ref<pf::InputField> nameInputField;

  void EnterName();
  // What the label shows for a stored name.
  static std::string shown(const std::string& stored);

  void onStart() override;
  static void describe(pf::ClassBuilder<PlayerName>& c);
};
