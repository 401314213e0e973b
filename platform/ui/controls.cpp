#include "platform/ui/controls.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/registry_fields.h"

namespace pf {

void Canvas::describe(ClassBuilder<Canvas>& c) {
  c.field("referenceSize", &Canvas::referenceSize);
  c.field("sortOrder", &Canvas::sortOrder);
}
PF_REGISTER(Canvas)

void RectTransform::describe(ClassBuilder<RectTransform>& c) {
  c.field("anchorMin", &RectTransform::anchorMin);
  c.field("anchorMax", &RectTransform::anchorMax);
  c.field("pivot", &RectTransform::pivot);
  c.field("anchoredPosition", &RectTransform::anchoredPosition);
  c.field("sizeDelta", &RectTransform::sizeDelta);
  c.field("rotation", &RectTransform::rotation);
  c.field("scale", &RectTransform::scale);
}
PF_REGISTER(RectTransform)

void Image::describe(ClassBuilder<Image>& c) {
  c.field("color", &Image::color);
  c.field("raycastTarget", &Image::raycastTarget);
  c.field("sprite", &Image::sprite);
  c.field("fillMethod", &Image::fillMethod);
  c.field("fillAmount", &Image::fillAmount);
  c.field("fillFromEnd", &Image::fillFromEnd);
}
PF_REGISTER(Image)

void Text::describe(ClassBuilder<Text>& c) {
  c.field("color", &Text::color);
  c.field("raycastTarget", &Text::raycastTarget);
  c.field("text", &Text::text);
  c.field("fontSize", &Text::fontSize);
  c.field("align", &Text::align);
  c.field("bold", &Text::bold);
}
PF_REGISTER(Text)

void Button::click() {
  if (!interactable || !isActiveAndEnabled()) return;
  onClick.fire();
}
void Button::describe(ClassBuilder<Button>& c) {
  c.field("onClick", &Button::onClick);
  c.field("interactable", &Button::interactable);
  c.field("normalTint", &Button::normalTint);
  c.field("pressedTint", &Button::pressedTint);
  c.field("disabledTint", &Button::disabledTint);
  c.op("Click", &Button::click);
}
PF_REGISTER(Button)

void ToggleGroup::describe(ClassBuilder<ToggleGroup>& c) { c.field("allowSwitchOff", &ToggleGroup::allowSwitchOff); }
PF_REGISTER(ToggleGroup)

void Toggle::setIsOn(bool on) {
  if (!on && isOn && group && !group->allowSwitchOff) {
    // In a group one toggle stays on: switching the lit one off by itself is ignored.
    bool otherOn = false;
    for (auto* t : Engine::current().findObjectsOfType<Toggle>(true))
      if (t != this && t->group == group.get() && t->isOn) otherOn = true;
    if (!otherOn) return;
  }
  if (on == isOn) return;
  isOn = on;
  if (checkmark) checkmark->setActive(on);
  if (on && group) {
    for (auto* t : Engine::current().findObjectsOfType<Toggle>(true))
      if (t != this && t->group == group.get() && t->isOn) {
        t->isOn = false;
        if (t->checkmark) t->checkmark->setActive(false);
        t->onValueChanged.fire(Arg::ofBool(false));
      }
  }
  onValueChanged.fire(Arg::ofBool(on));
}
void Toggle::onEnable() {
  if (checkmark) checkmark->setActive(isOn);
}
void Toggle::describe(ClassBuilder<Toggle>& c) {
  c.field("isOn", &Toggle::isOn);
  c.field("group", &Toggle::group);
  c.field("checkmark", &Toggle::checkmark);
  c.field("onValueChanged", &Toggle::onValueChanged);
  c.op("SetIsOn", &Toggle::setIsOn);
}
PF_REGISTER(Toggle)

void Slider::setValue(float v) {
  v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
  if (wholeNumbers) v = std::round(v);
  if (v == value) return;
  value = v;
  onValueChanged.fire(Arg::ofFloat(v));
}
void Slider::describe(ClassBuilder<Slider>& c) {
  c.field("minValue", &Slider::minValue);
  c.field("maxValue", &Slider::maxValue);
  c.field("value", &Slider::value);
  c.field("wholeNumbers", &Slider::wholeNumbers);
  c.field("onValueChanged", &Slider::onValueChanged);
  c.op("SetValue", &Slider::setValue);
}
PF_REGISTER(Slider)

void Scrollbar::setValue(float v) {
  v = std::clamp(v, 0.0f, 1.0f);
  if (v == value) return;
  value = v;
  onValueChanged.fire(Arg::ofFloat(v));
}
void Scrollbar::describe(ClassBuilder<Scrollbar>& c) {
  c.field("value", &Scrollbar::value);
  c.field("onValueChanged", &Scrollbar::onValueChanged);
  c.op("SetValue", &Scrollbar::setValue);
}
PF_REGISTER(Scrollbar)

namespace {
size_t utf8Count(const std::string& s) {
  size_t n = 0;
  for (unsigned char ch : s) n += (ch & 0xC0) != 0x80;
  return n;
}
}  // namespace

void InputField::type(const std::string& utf8) {
  size_t i = 0;
  while (i < utf8.size()) {
    size_t len = 1;
    unsigned char ch = utf8[i];
    if (ch >= 0xF0) len = 4;
    else if (ch >= 0xE0) len = 3;
    else if (ch >= 0xC0) len = 2;
    if (characterLimit > 0 && int(utf8Count(text)) >= characterLimit) return;
    text += utf8.substr(i, len);
    i += len;
  }
}
void InputField::backspace() {
  if (text.empty()) return;
  size_t i = text.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
  text.erase(i);
}
void InputField::describe(ClassBuilder<InputField>& c) {
  c.field("text", &InputField::text);
  c.field("characterLimit", &InputField::characterLimit);
  c.field("onEndEdit", &InputField::onEndEdit);
}
PF_REGISTER(InputField)

void PointerEvents::dispatch(Kind k, PointerData& d) {
  auto copy = entries;
  for (auto& e : copy)
    if (e.kind == k && e.fn) e.fn(d);
  if (k == Kind::Down) onDown.fire();
  if (k == Kind::Up) onUp.fire();
}
void PointerEvents::describe(ClassBuilder<PointerEvents>& c) {
  c.field("onDown", &PointerEvents::onDown);
  c.field("onUp", &PointerEvents::onUp);
}
PF_REGISTER(PointerEvents)

}  // namespace pf
