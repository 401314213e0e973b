/*
 * Hands the typewriter a copy of the label's text, because ShowText clears the label before it
 * reads its argument.
 */
#include "game/ui/TypeTextOnEnable.h"

#include "platform/engine/registry_fields.h"
#include "platform/ui/controls.h"
#include "game/ui/TextTypeEffect.h"

void TypeTextOnEnable::onEnable() {
  auto* typer = get<TextTypeEffect>();
  auto* label = get<pf::Text>();
  if (typer && label) typer->ShowText(std::string(label->text));
}
PF_REGISTER(TypeTextOnEnable)
