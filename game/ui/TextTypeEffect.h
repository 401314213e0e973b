// Types a message into the label on its own object like a typewriter: one 16-bit text unit at a
// time (a character outside the basic plane takes two steps), each followed by one frame and then
// `wait` seconds of scaled time. Characters are appended to whatever the label holds, so text that
// someone else puts in while typing stays. A new ShowText stops the one being typed.
#pragma once

#include <string>

#include "platform/engine/object.h"
#include "platform/engine/sequence.h"

namespace pf {
class Text;
}

class TextTypeEffect : public pf::Behaviour {
 public:
  float wait = 0.001f;
  pf::Ref<pf::Text> textObj;  // found at creation
  std::string message;

  void ShowText(const std::string& textString);

  void onCreate() override;
  static void describe(pf::ClassBuilder<TextTypeEffect>& c);

 private:
  pf::Sequence TypeText();
};
