#include "game/ui/TextTypeEffect.h"

#include "platform/engine/registry_fields.h"
#include "platform/ui/controls.h"
#include "platform/ui/text_measure.h"

void TextTypeEffect::onCreate() {
  if (!textObj) textObj = get<pf::Text>();
}

void TextTypeEffect::ShowText(const std::string& textString) {
  stopSequences();
  if (!textObj) textObj = get<pf::Text>();
  if (textObj) textObj->text.clear();
  message = textString;
  startSequence(TypeText());
}

pf::Sequence TextTypeEffect::TypeText() {
  const std::u16string units = pf::toUtf16(message);  // the message as it is now
  for (char16_t u : units) {
    // A high half shows as a replacement mark for its step; the low half completes the pair.
    if (pf::Text* t = textObj.get()) t->appendUnit(u);
    co_await pf::nextFrame();
    co_await pf::seconds(wait);
  }
}

void TextTypeEffect::describe(pf::ClassBuilder<TextTypeEffect>& c) {
  c.field("wait", &TextTypeEffect::wait);
  c.field("message", &TextTypeEffect::message);
  c.op("ShowText", &TextTypeEffect::ShowText);
}
PF_REGISTER(TextTypeEffect)
