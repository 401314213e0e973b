// The player's name on the main menu, and the name entry. With no stored name the entry opens by
// itself and the label shows the default "Rover", which is not stored: a name the player entered
// stays until they enter another.
#pragma once

#include "platform/engine/object.h"

namespace pf {
class Text;
class InputField;
}  // namespace pf

class PlayerName : public pf::Behaviour {
 public:
  static constexpr const char* kDefaultName = "Rover";
  pf::Ref<pf::Text> playerNameText;
  pf::Ref<pf::SceneObject> PlayerNameDialogue;  // carries a Dialogue
  pf::Ref<pf::InputField> nameInputField;

  void EnterName();

  void onStart() override;
  static void describe(pf::ClassBuilder<PlayerName>& c);
};
